// Merges many cases in one process, for scripts that compare the three-way merge with another
// tool's: each line of standard input is "BASE A B OUT [OPTIONS]" (OPTIONS: 1 ignore leading
// blanks, 2 trailing, 4 all, 8 case-insensitive); the composite as saving would write it goes to
// OUT, and "conflicts N" (or "failed MESSAGE") to standard output, one line per case.
#include "merge/composite/Conflicts.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main() {
    static MergeEngine engine;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string base, a, b, out;
        int options = 0;
        in >> base >> a >> b >> out >> options;
        uoUserOptions = DefaultUserOptions();
        uoUserOptions.fIgnoreLeadingBlanks = options & 1;
        uoUserOptions.fIgnoreTrailingBlanks = (options >> 1) & 1;
        uoUserOptions.fIgnoreAllBlanks = (options >> 2) & 1;
        if (options & 8)
            uoUserOptions.fCaseSensitive = 0;
        baseFile = base;
        files[FILE_A] = a;
        files[FILE_B] = b;
        fTablesValid = false;
        if (engine.CreateTables() != 1) {
            std::cout << "failed " << pWriteLine << std::endl;
            baseFile.clear();
            continue;
        }
        std::string bytes(MergeEngine::FormatComposite(nullptr), '\0');
        MergeEngine::FormatComposite(bytes.data());
        std::ofstream(out, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout << "conflicts " << conflicts.count() << std::endl;
        engine.ReleaseMemory();
        baseFile.clear();
    }
}
