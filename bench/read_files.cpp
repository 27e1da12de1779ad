// The floor of "verixa-cli list" measured from outside: a process that only
// reads the bytes of every file of a folder whose name ends in ".xml" (any
// letter case), each whole into one buffer, and prints how many bytes it read.
//
//   read_files FOLDER
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: read_files FOLDER\n", stderr);
        return 2;
    }
    std::vector<char> buffer;
    unsigned long long total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::string name = entry.path().filename().string();
        if (name.size() < 4) continue;
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail != ".xml" || !entry.is_regular_file()) continue;
        std::FILE* f = std::fopen(entry.path().string().c_str(), "rb");
        if (!f) continue;
        buffer.resize(std::size_t(entry.file_size()));
        total += std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
    }
    std::printf("%llu\n", total);
    return 0;
}
