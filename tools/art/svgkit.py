"""Tiny helpers for writing hand-tuned SVG: documents, gradients, clips, shapes.

Only features that librsvg renders reliably are used: paths, basic shapes,
linear/radial gradients, clip paths, masks, groups, opacity and transforms.
"""

import math


def num(v):
    """Short number text: at most two decimals, no trailing zeros."""
    if isinstance(v, int):
        return str(v)
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts_text(points):
    return " ".join(f"{num(x)} {num(y)}" for x, y in points)


class Svg:
    """One SVG document. Gradient and clip ids are local to the file."""

    def __init__(self, w, h, vb=None):
        self.w, self.h = w, h
        self.vb = vb or (0, 0, w, h)
        self.defs = []
        self.body = []
        self._n = 0

    def _id(self, prefix):
        self._n += 1
        return f"{prefix}{self._n}"

    @staticmethod
    def _stops(stops):
        out = []
        for st in stops:
            off, col = st[0], st[1]
            op = st[2] if len(st) > 2 else None
            a = f' stop-opacity="{num(op)}"' if op is not None and op != 1 else ""
            out.append(f'<stop offset="{num(off)}" stop-color="{col}"{a}/>')
        return "".join(out)

    @staticmethod
    def _pct(v, user):
        # bounding-box coordinates as percentages: the game's loader reads bare
        # fractions there as user units
        return num(v) if user else num(v * 100) + "%"

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        gid = self._id("l")
        u = ' gradientUnits="userSpaceOnUse"' if user else ""
        p = lambda v: self._pct(v, user)
        self.defs.append(
            f'<linearGradient id="{gid}" x1="{p(x1)}" y1="{p(y1)}" x2="{p(x2)}" '
            f'y2="{p(y2)}"{u}>{self._stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        """Radial gradient. A focus (fx, fy) moves the centre there and widens
        the radius to still reach the far edge: the game's loader has no focal
        point, and both renderers should agree."""
        if fx is not None:
            r = r + math.hypot(cx - fx, cy - fy)
            cx, cy = fx, fy
        gid = self._id("r")
        u = ' gradientUnits="userSpaceOnUse"' if user else ""
        p = lambda v: self._pct(v, user)
        self.defs.append(
            f'<radialGradient id="{gid}" cx="{p(cx)}" cy="{p(cy)}" r="{p(r)}"{u}>'
            f'{self._stops(stops)}</radialGradient>')
        return f"url(#{gid})"

    def add(self, *items):
        self.body.extend(items)

    def text(self):
        vb = " ".join(num(v) for v in self.vb)
        defs = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(self.w)}" '
                f'height="{num(self.h)}" viewBox="{vb}">{defs}{"".join(self.body)}</svg>\n')


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append(f'{k}="{num(v) if isinstance(v, (int, float)) else v}"')
    return (" " + " ".join(out)) if out else ""


def path(d, **kw):
    return f'<path d="{d}"{attrs(**kw)}/>'


def circle(cx, cy, r, **kw):
    return f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}"{attrs(**kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse cx="{num(cx)}" cy="{num(cy)}" rx="{num(rx)}" ry="{num(ry)}"{attrs(**kw)}/>'


def rect(x, y, w, h, rx=0, **kw):
    r = f' rx="{num(rx)}"' if rx else ""
    return f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(h)}"{r}{attrs(**kw)}/>'


def group(items, **kw):
    if isinstance(items, str):
        items = [items]
    return f'<g{attrs(**kw)}>{"".join(items)}</g>'


def scale_about(cx, cy, k, ky=None):
    ky = k if ky is None else ky
    return f"translate({num(cx)} {num(cy)}) scale({num(k)} {num(ky)}) translate({num(-cx)} {num(-cy)})"


# ---------------------------------------------------------------- geometry

def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def rounded_poly(points, r):
    """Closed polygon whose corners are rounded by quadratic curves.

    r is a number or one number per corner: the distance along each edge that
    the rounding takes (clamped to half the edge)."""
    n = len(points)
    rs = r if isinstance(r, (list, tuple)) else [r] * n
    parts = []
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        d1 = math.dist(p0, p1)
        d2 = math.dist(p1, p2)
        rr = min(rs[i], d1 / 2, d2 / 2)
        a = (p1[0] + (p0[0] - p1[0]) * rr / d1, p1[1] + (p0[1] - p1[1]) * rr / d1)
        b = (p1[0] + (p2[0] - p1[0]) * rr / d2, p1[1] + (p2[1] - p1[1]) * rr / d2)
        parts.append(("M" if i == 0 else "L") + f"{num(a[0])} {num(a[1])}")
        parts.append(f"Q{num(p1[0])} {num(p1[1])} {num(b[0])} {num(b[1])}")
    return "".join(parts) + "Z"


def polygon_d(points):
    return "M" + " L".join(f"{num(x)} {num(y)}" for x, y in points) + "Z"


def star_points(cx, cy, ro, ri, n=5, start=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        pts.append(polar(cx, cy, r, start + i * 180 / n))
    return pts


def star_d(cx, cy, ro, ri, n=5, tip=6, inner=3, start=-90):
    pts = star_points(cx, cy, ro, ri, n, start)
    return rounded_poly(pts, [tip if i % 2 == 0 else inner for i in range(2 * n)])


def regular_points(cx, cy, r, n, start=-90):
    return [polar(cx, cy, r, start + i * 360 / n) for i in range(n)]


def circle_d(cx, cy, r):
    return (f"M{num(cx - r)} {num(cy)}A{num(r)} {num(r)} 0 1 0 {num(cx + r)} {num(cy)}"
            f"A{num(r)} {num(r)} 0 1 0 {num(cx - r)} {num(cy)}Z")


def rrect_d(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M{num(x + r)} {num(y)}H{num(x + w - r)}A{num(r)} {num(r)} 0 0 1 {num(x + w)} {num(y + r)}"
            f"V{num(y + h - r)}A{num(r)} {num(r)} 0 0 1 {num(x + w - r)} {num(y + h)}"
            f"H{num(x + r)}A{num(r)} {num(r)} 0 0 1 {num(x)} {num(y + h - r)}"
            f"V{num(y + r)}A{num(r)} {num(r)} 0 0 1 {num(x + r)} {num(y)}Z")


def arc_d(cx, cy, r, a0, a1):
    """Open arc from angle a0 to a1 (degrees, clockwise on screen)."""
    p0 = polar(cx, cy, r, a0)
    p1 = polar(cx, cy, r, a1)
    large = 1 if abs(a1 - a0) % 360 > 180 else 0
    sweep = 1 if a1 > a0 else 0
    return f"M{num(p0[0])} {num(p0[1])}A{num(r)} {num(r)} 0 {large} {sweep} {num(p1[0])} {num(p1[1])}"


def sector_d(cx, cy, r, a0, a1, r_in=0):
    p0 = polar(cx, cy, r, a0)
    p1 = polar(cx, cy, r, a1)
    large = 1 if (a1 - a0) > 180 else 0
    if r_in <= 0:
        return (f"M{num(cx)} {num(cy)}L{num(p0[0])} {num(p0[1])}"
                f"A{num(r)} {num(r)} 0 {large} 1 {num(p1[0])} {num(p1[1])}Z")
    q1 = polar(cx, cy, r_in, a1)
    q0 = polar(cx, cy, r_in, a0)
    return (f"M{num(p0[0])} {num(p0[1])}A{num(r)} {num(r)} 0 {large} 1 {num(p1[0])} {num(p1[1])}"
            f"L{num(q1[0])} {num(q1[1])}A{num(r_in)} {num(r_in)} 0 {large} 0 {num(q0[0])} {num(q0[1])}Z")


def smooth_closed(points, tension=1.0):
    """Closed Catmull-Rom curve through the points, as cubic Béziers."""
    n = len(points)
    parts = [f"M{num(points[0][0])} {num(points[0][1])}"]
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        parts.append(f"C{num(c1[0])} {num(c1[1])} {num(c2[0])} {num(c2[1])} {num(p2[0])} {num(p2[1])}")
    return "".join(parts) + "Z"


def smooth_open(points, tension=1.0):
    n = len(points)
    parts = [f"M{num(points[0][0])} {num(points[0][1])}"]
    for i in range(n - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        parts.append(f"C{num(c1[0])} {num(c1[1])} {num(c2[0])} {num(c2[1])} {num(p2[0])} {num(p2[1])}")
    return "".join(parts)


def mix(c1, c2, t):
    """Blend two #rrggbb colours."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(a, b))


def spiral_d(cx, cy, r_end, turns=2.5, r_start=2, steps_per_turn=16, start=0):
    """Open Archimedean spiral from the centre outwards."""
    n = max(2, int(turns * steps_per_turn))
    pts = []
    for i in range(n + 1):
        t = i / n
        r = r_start + (r_end - r_start) * t
        pts.append(polar(cx, cy, r, start + t * turns * 360))
    return smooth_open(pts)


# ---------------------------------------------------------------- clipping without clipPath
# The game's SVG loader ignores clip paths and masks, so details that must stay
# inside a body are cut to it here: the body outline is flattened to a polygon
# and intersected with a convex detail polygon (Sutherland-Hodgman; the body
# may be concave, the detail must be convex).

_PATH_TOKENS = None


def _tokens(d):
    import re
    global _PATH_TOKENS
    if _PATH_TOKENS is None:
        _PATH_TOKENS = re.compile(r"[MLHVCQAZmlhvcqaz]|-?(?:\d+\.?\d*|\.\d+)(?:e-?\d+)?")
    return _PATH_TOKENS.findall(d)


def _arc_points(p0, rx, ry, phi, large, sweep, p1, steps):
    # endpoint to centre parameterisation (SVG implementation notes F.6.5)
    x1, y1 = p0
    x2, y2 = p1
    cp, sp = math.cos(math.radians(phi)), math.sin(math.radians(phi))
    dx, dy = (x1 - x2) / 2, (y1 - y2) / 2
    xp, yp = cp * dx + sp * dy, -sp * dx + cp * dy
    rx, ry = abs(rx), abs(ry)
    lam = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry)
    if lam > 1:
        rx *= math.sqrt(lam)
        ry *= math.sqrt(lam)
    num_ = rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp
    den = rx * rx * yp * yp + ry * ry * xp * xp
    co = math.sqrt(max(0.0, num_ / den)) if den else 0.0
    if large == sweep:
        co = -co
    cxp, cyp = co * rx * yp / ry, -co * ry * xp / rx
    cx = cp * cxp - sp * cyp + (x1 + x2) / 2
    cy = sp * cxp + cp * cyp + (y1 + y2) / 2

    def ang(ux, uy, vx, vy):
        a = math.atan2(ux * vy - uy * vx, ux * vx + uy * vy)
        return a

    t1 = ang(1, 0, (xp - cxp) / rx, (yp - cyp) / ry)
    dt = ang((xp - cxp) / rx, (yp - cyp) / ry, (-xp - cxp) / rx, (-yp - cyp) / ry)
    if not sweep and dt > 0:
        dt -= 2 * math.pi
    elif sweep and dt < 0:
        dt += 2 * math.pi
    out = []
    for i in range(1, steps + 1):
        t = t1 + dt * i / steps
        x, y = rx * math.cos(t), ry * math.sin(t)
        out.append((cp * x - sp * y + cx, sp * x + cp * y + cy))
    return out


def flatten(d, steps=12):
    """Polygons (lists of points) of an absolute-command path: M L H V C Q A Z."""
    tk = _tokens(d)
    i = 0
    polys, cur = [], []
    pos = (0.0, 0.0)
    cmd = None

    def nums(k):
        nonlocal i
        vals = [float(v) for v in tk[i:i + k]]
        i += k
        return vals

    while i < len(tk):
        if tk[i].isalpha():
            cmd = tk[i]
            i += 1
            if cmd in "Zz":
                if cur:
                    polys.append(cur)
                cur = []
                continue
        if cmd == "M":
            x, y = nums(2)
            if cur:
                polys.append(cur)
            cur = [(x, y)]
            pos = (x, y)
            cmd = "L"
        elif cmd == "L":
            x, y = nums(2)
            pos = (x, y)
            cur.append(pos)
        elif cmd == "H":
            (x,) = nums(1)
            pos = (x, pos[1])
            cur.append(pos)
        elif cmd == "V":
            (y,) = nums(1)
            pos = (pos[0], y)
            cur.append(pos)
        elif cmd == "C":
            x1, y1, x2, y2, x, y = nums(6)
            p0 = pos
            for s in range(1, steps + 1):
                t = s / steps
                it = 1 - t
                cur.append((it ** 3 * p0[0] + 3 * it * it * t * x1 + 3 * it * t * t * x2 + t ** 3 * x,
                            it ** 3 * p0[1] + 3 * it * it * t * y1 + 3 * it * t * t * y2 + t ** 3 * y))
            pos = (x, y)
        elif cmd == "Q":
            x1, y1, x, y = nums(4)
            p0 = pos
            for s in range(1, steps + 1):
                t = s / steps
                it = 1 - t
                cur.append((it * it * p0[0] + 2 * it * t * x1 + t * t * x,
                            it * it * p0[1] + 2 * it * t * y1 + t * t * y))
            pos = (x, y)
        elif cmd == "A":
            rx, ry, phi, large, sweep, x, y = nums(7)
            cur.extend(_arc_points(pos, rx, ry, phi, int(large), int(sweep), (x, y), steps * 2))
            pos = (x, y)
        else:
            raise ValueError("flatten: unsupported command " + str(cmd))
    if cur:
        polys.append(cur)
    return polys


def _clip_half(poly, a, b):
    """Keep the part of poly on the left of the directed edge a->b (screen coordinates)."""
    def inside(p):
        return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0

    def cut(p, q):
        x1, y1 = p
        x2, y2 = q
        x3, y3 = a
        x4, y4 = b
        den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
        if abs(den) < 1e-12:
            return q
        t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
        return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

    out = []
    n = len(poly)
    for i in range(n):
        p, q = poly[i - 1], poly[i]
        if inside(q):
            if not inside(p):
                out.append(cut(p, q))
            out.append(q)
        elif inside(p):
            out.append(cut(p, q))
    return out


def _signed_area(poly):
    return sum(poly[i - 1][0] * poly[i][1] - poly[i][0] * poly[i - 1][1] for i in range(len(poly))) / 2


def intersect(body, convex):
    """body ∩ convex, both point lists; returns a point list (may be empty)."""
    clip = convex if _signed_area(convex) > 0 else convex[::-1]
    out = body
    for i in range(len(clip)):
        if not out:
            break
        out = _clip_half(out, clip[i - 1], clip[i])
    return out


def poly_d(poly):
    if len(poly) < 3:
        return ""
    return "M" + "L".join(f"{num(x)} {num(y)}" for x, y in poly) + "Z"


def ellipse_poly(cx, cy, rx, ry, angle=0, n=40):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def rect_poly(x, y, w, h, angle=0, cx=None, cy=None):
    pts = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    if angle:
        cx = x + w / 2 if cx is None else cx
        cy = y + h / 2 if cy is None else cy
        ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        pts = [(cx + (px - cx) * ca - (py - cy) * sa, cy + (px - cx) * sa + (py - cy) * ca) for px, py in pts]
    return pts


def segment_poly(p, q, width):
    """A straight stroke from p to q as a rectangle."""
    dx, dy = q[0] - p[0], q[1] - p[1]
    L = math.hypot(dx, dy) or 1
    nx, ny = -dy / L * width / 2, dx / L * width / 2
    return [(p[0] + nx, p[1] + ny), (q[0] + nx, q[1] + ny), (q[0] - nx, q[1] - ny), (p[0] - nx, p[1] - ny)]


def clipped_d(body_d, convex):
    """Path of the part of convex that lies inside the body path."""
    out = []
    for poly in flatten(body_d):
        cut = intersect(poly, convex)
        if len(cut) >= 3:
            out.append(poly_d(cut))
    return "".join(out)
