"""Levels 25-100."""
REGIONS = {}
