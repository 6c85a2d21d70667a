// tvar-author GRAPH OUT: writes the package OUT.tvar from the graph file GRAPH (see FORMAT.md).
#include "engines/materialengine/src/TvarWriter.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: tvar-author GRAPH OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "tvar-author: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    const std::string package = TavrelEngine::writeTvar(text.str(), error);
    if (package.empty()) {
        std::cerr << "tvar-author: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    // Written beside the target, then renamed over it, so that a failure leaves the old file.
    const std::string temporary = std::string(argv[2]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(package.data(), std::streamsize(package.size()));
        if (!out) {
            std::cerr << "tvar-author: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << "tvar-author: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
