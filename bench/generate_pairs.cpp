// Writes the standard benchmark file pairs to a directory, to open them in the merge program or
// compare them with other tools: generate_pairs <directory>
#include "bench/FilePairGenerator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    for (const auto& pair : StandardFilePairs()) {
        for (const auto& [suffix, text] : {std::pair{".a", &pair.a}, std::pair{".b", &pair.b}}) {
            std::filesystem::path path = dir / (pair.name + suffix);
            std::ofstream out(path, std::ios::binary);
            out.write(text->data(), static_cast<std::streamsize>(text->size()));
            if (!out.flush()) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        std::printf("%s: %d + %d lines\n", pair.name.c_str(), CountLines(pair.a),
                    CountLines(pair.b));
    }
    return 0;
}
