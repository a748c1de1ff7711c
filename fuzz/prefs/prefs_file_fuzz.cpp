// Any bytes as a preference file: loading never crashes, and whatever loads survives a save
// and a reload unchanged.
#include "platform/prefs/preference_store.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path dir = fs::temp_directory_path() / ("rf_fuzz_prefs_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "prefs.json", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  rf::PreferenceStore first;
  first.setDirectory(dir);
  const std::vector<std::string> keys = first.keys();
  if (!first.save()) std::abort();

  rf::PreferenceStore second;
  second.setDirectory(dir);
  if (second.keys() != keys) std::abort();
  for (const std::string& key : keys)
    if (first.get(key) != second.get(key)) std::abort();
  return 0;
}
