// Runs a fuzz target's checks once on every file of its seed corpus, with
// no fuzzing engine: a plain program that any compiler builds, so that
// `make test` fails on an input the corpus already holds. A failed check
// aborts; the handler names the input first.
//   key_decoder_replay tests/fuzz/corpus/key_decoder
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

char current[512] = "";  // the input being checked, for the abort handler

void nameTheInput(int) {
  const char before[] = "a check failed on ";
  (void)!write(2, before, sizeof before - 1);
  (void)!write(2, current, std::strlen(current));
  (void)!write(2, "\n", 1);
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

std::vector<std::uint8_t> contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  std::signal(SIGABRT, nameTheInput);
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (error || files.empty()) {
    std::fprintf(stderr, "%s: no seed inputs to replay\n", argv[1]);
    return 1;
  }
  for (const auto& file : files) {
    std::snprintf(current, sizeof current, "%s", file.c_str());
    const std::vector<std::uint8_t> data = contents(file);
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::printf("%zu seed inputs replayed from %s\n", files.size(), argv[1]);
  return 0;
}
