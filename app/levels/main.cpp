// tessel_levels check [--resources DIR] [--seeds N] [FILES...]: checks level
// files and their slot settings with the game's own loaders and board; prints
// one line per problem ("file: /json/path: what is wrong").
//
// Without FILES every level under the resources' Levels/ folder is checked
// (with its Slotmachines/ settings), and every slot settings file too.
// Exit code: 0 when nothing is wrong, 1 when something is, 2 for bad usage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/levels/level_check.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace {

const char kUsage[] =
    "usage: tessel_levels check [--resources DIR] [--seeds N] [FILES...]\n"
    "  checks level files (Levels/<n>.json) and slot settings (Slotmachines/<n>.json):\n"
    "  what does not read, and what reads but cannot be played. Without FILES, every\n"
    "  shipped level and slot settings file. Exit 0: all good; 1: problems; 2: bad usage.\n"
    "  --resources DIR   the game's resources (default: where the game finds them)\n"
    "  --seeds N         boards built per level to see how it starts (default 8)\n";

int Number(const std::filesystem::path& p) {
  const std::string s = p.stem().string();
  return !s.empty() && s.size() < 7 && std::all_of(s.begin(), s.end(), ::isdigit) ? std::stoi(s) : 1 << 30;
}

std::vector<std::string> JsonFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::pair(Number(a), a.string()) < std::pair(Number(b), b.string());
  });
  return {found.begin(), found.end()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] != "check") {
    std::fprintf(stderr, "tessel_levels: unknown command: %s\n%s", args[0].c_str(), kUsage);
    return 2;
  }
  tessel_levels::CheckOptions options;
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--resources" || a == "--seeds") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "tessel_levels: %s needs a value\n%s", a.c_str(), kUsage);
        return 2;
      }
      const std::string v = args[++i];
      if (a == "--resources") {
        std::error_code ec;
        if (!std::filesystem::is_directory(v, ec)) {
          std::fprintf(stderr, "tessel_levels: --resources: not a folder: %s\n", v.c_str());
          return 2;
        }
        engine::Resources::SetRoot(v);
      } else {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || n < 1 || n > 1000) {
          std::fprintf(stderr, "tessel_levels: --seeds: expected 1..1000, got %s\n", v.c_str());
          return 2;
        }
        options.seeds = int(n);
      }
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "tessel_levels: unknown option: %s\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    const std::filesystem::path root = engine::Resources::Root();
    files = JsonFiles(root / "Levels");
    // Slot settings whose level file is missing are checked on their own.
    for (const std::string& s : JsonFiles(root / "Slotmachines")) {
      std::error_code ec;
      if (!std::filesystem::exists(root / "Levels" / std::filesystem::path(s).filename(), ec)) files.push_back(s);
    }
    if (files.empty()) {
      std::fprintf(stderr, "tessel_levels: no level files under %s\n", (root / "Levels").string().c_str());
      return 2;
    }
  }
  // The game's own lines (a broken slot file's warning) would repeat what is reported here.
  engine::SetLogLevel(engine::LogLevel::Error);
  tessel_levels::Checker checker(options);
  int problems = 0;
  for (const std::string& file : files) {
    for (const tessel_levels::Problem& p : checker.CheckFile(file)) {
      std::printf("%s\n", tessel_levels::Describe(p).c_str());
      ++problems;
    }
  }
  std::printf("tessel_levels: %zu file%s checked, %d problem%s\n", files.size(), files.size() == 1 ? "" : "s", problems,
              problems == 1 ? "" : "s");
  return problems == 0 ? 0 : 1;
}
