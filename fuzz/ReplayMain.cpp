// Runs a fuzz target's LLVMFuzzerTestOneInput over every file it is given, or every file in the
// folders it is given, as libFuzzer would run them once each. Built with the ordinary compiler,
// so that CTest replays each corpus on every run. An argument that names no file at all fails.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* Argc, char*** Argv);

namespace {

std::vector<std::filesystem::path> InputFiles(const std::filesystem::path& Argument)
{
    std::vector<std::filesystem::path> Files;
    if (std::filesystem::is_directory(Argument)) {
        for (const auto& Entry : std::filesystem::directory_iterator(Argument))
            if (Entry.is_regular_file())
                Files.push_back(Entry.path());
        std::sort(Files.begin(), Files.end());
    } else if (std::filesystem::is_regular_file(Argument)) {
        Files.push_back(Argument);
    }
    return Files;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& File)
{
    std::ifstream Stream(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const auto Files = InputFiles(argv[i]);
        if (Files.empty()) {
            std::fprintf(stderr, "%s: no input files\n", argv[i]);
            return 1;
        }
        for (const auto& File : Files) {
            std::printf("%s\n", File.c_str());
            std::fflush(stdout);
            const std::vector<uint8_t> Bytes = ReadBytes(File);
            LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
        }
        std::printf("%zu inputs from %s\n", Files.size(), argv[i]);
    }
    return 0;
}
