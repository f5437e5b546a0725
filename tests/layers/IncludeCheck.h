#pragma once
// Reads the #include lines of the sources under a folder and checks them against a table of
// layers: which folder may include which, and which folders build without Qt.
#include <filesystem>
#include <string>
#include <vector>

struct TLayer {
    std::string Folder;             // relative to the source folder; the longest match names a file's layer
    std::vector<std::string> Below; // the layers it may include directly; theirs it reaches as well
    bool QtFree = false;            // builds without Qt: no <Q...> header
};

// One include allowed although the table forbids it, with the reason.
struct TIncludeException {
    std::string File;   // the including file, relative to the source folder
    std::string Target; // the included file, relative to the source folder
    std::string Why;
};

struct TLayerTable {
    std::vector<TLayer> Layers;
    std::vector<TIncludeException> Exceptions;
    // Where a quoted include is looked for after the including file's own folder, relative to
    // the source folder (the include directories the targets add); "" is the source folder.
    std::vector<std::string> IncludeRoots;
};

struct TIncludeLine {
    std::filesystem::path File; // relative to the source folder
    int Line = 0;
    std::string Name;   // as written between the quotes or brackets
    bool Angle = false; // <...> rather than "..."
};

// The C++ sources below root (relative paths, sorted), leaving out hidden folders and build
// folders (any folder holding a CMakeCache.txt).
std::vector<std::filesystem::path> SourceFiles(const std::filesystem::path& root);

std::vector<TIncludeLine> IncludeLines(const std::filesystem::path& root, const std::filesystem::path& file);

// Every include of the sources below root that breaks the table, one message each naming the
// file, the line and the include.
std::vector<std::string> LayerViolations(const std::filesystem::path& root, const TLayerTable& table);

// "file:line: text" of every line of the sources below `folders` (relative to root) that holds
// `word`, leaving out the files below `except`.
std::vector<std::string> LinesMentioning(const std::filesystem::path& root, const std::string& word,
                                         const std::vector<std::string>& folders, const std::string& except);
