/*
 * Walks a source tree, reads its #include lines by regular expression and reports those that the
 * layer table forbids. LayerViolations drives the check: it takes the files from SourceFiles,
 * finds each one's layer, resolves its quoted includes to paths below the root and looks up the
 * target's layer in the set that Reach built. Paths are kept relative to the root throughout, so
 * that they can be compared with the folders and exceptions of the table. LinesMentioning uses the
 * same walk for a plain text search.
 */
#include "IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// The endings are compared exactly, so a file ending in ".CPP" is not read.
bool IsSource(const fs::path& file) {
    static const std::set<std::string> kEndings{".h", ".hpp", ".cpp", ".cc", ".c"};
    return kEndings.contains(file.extension().string());
}

bool IsBuildFolder(const fs::path& folder) {
    return fs::exists(folder / "CMakeCache.txt");
}

// Files made by the build (moc and uic output) are not in the source tree.
bool IsGenerated(const std::string& name) {
    // Only the last part of the name counts, so "forms/ui_Window.h" is generated as well.
    const std::string file = fs::path(name).filename().string();
    return file.ends_with(".moc") || file.starts_with("ui_") || file.starts_with("moc_");
}

bool IsQtHeader(const std::string& name) {
    // The cast is needed because isalpha is undefined for a negative char. The letter after the Q
    // may be of either case, so both QWidget and QtCore/QString match.
    return name.size() > 1 && name[0] == 'Q' && std::isalpha(static_cast<unsigned char>(name[1]));
}

// A path below root, or nothing when the name leaves it.
std::optional<fs::path> Found(const fs::path& root, const fs::path& candidate) {
    if (!fs::is_regular_file(root / candidate))
        return std::nullopt;
    // Normalising takes out the dots: "app/../base/Pieces.h" becomes "base/Pieces.h", which can
    // then be matched to a layer. A path that still begins with ".." lies outside the root, even
    // though the file exists.
    const fs::path relative =
        (root / candidate).lexically_normal().lexically_relative(root.lexically_normal());
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    return relative;
}

// Looks beside the including file first and then in the roots in table order, and the first hit
// wins. With the root "broker/wire", "Request.h" in server/Net.cpp resolves to
// broker/wire/Request.h.
std::optional<fs::path> Resolve(const fs::path& root, const TIncludeLine& include,
                                const std::vector<std::string>& roots) {
    if (auto own = Found(root, include.File.parent_path() / include.Name))
        return own;
    for (const std::string& folder : roots)
        if (auto found = Found(root, fs::path(folder) / include.Name))
            return found;
    return std::nullopt;
}

// Compares whole path parts, not characters: "broker/wire" holds broker/wire/Request.h but not
// broker/wireless/A.h. An empty folder has no parts and so holds every file.
bool IsWithin(const fs::path& file, const std::string& folder) {
    auto part = file.begin();
    for (const fs::path& piece : fs::path(folder)) {
        if (part == file.end() || *part != piece)
            return false;
        ++part;
    }
    return true;
}

// All folders that match are leading parts of the same path, so the longest text is also the
// deepest folder: broker/wire/Request.h belongs to "broker/wire", not "broker". The result points
// into the table and is null when no layer matches.
const TLayer* LayerOf(const fs::path& file, const TLayerTable& table) {
    const TLayer* best = nullptr;
    for (const TLayer& layer : table.Layers)
        if (IsWithin(file, layer.Folder) && (!best || layer.Folder.size() > best->Folder.size()))
            best = &layer;
    return best;
}

// Each layer with every layer it reaches through its arrows.
std::map<std::string, std::set<std::string>> Reach(const TLayerTable& table) {
    std::map<std::string, std::vector<std::string>> below;
    for (const TLayer& layer : table.Layers)
        below[layer.Folder] = layer.Below;
    std::map<std::string, std::set<std::string>> reach;
    for (const TLayer& layer : table.Layers) {
        // The walk starts from the layer itself, so each layer reaches itself and its files may
        // include one another.
        std::set<std::string>& seen = reach[layer.Folder];
        std::vector<std::string> next{layer.Folder};
        while (!next.empty()) {
            const std::string folder = next.back();
            next.pop_back();
            // A folder is expanded only the first time it is seen, so the loop ends even if the
            // arrows form a circle.
            if (seen.insert(folder).second)
                next.insert(next.end(), below[folder].begin(), below[folder].end());
        }
    }
    return reach;
}

// Both paths must match in full, so an entry opens one target to one file and not to its
// neighbours.
bool IsException(const TLayerTable& table, const fs::path& file, const fs::path& target) {
    return std::any_of(table.Exceptions.begin(), table.Exceptions.end(), [&](const TIncludeException& e) {
        return fs::path(e.File) == file && fs::path(e.Target) == target;
    });
}

std::string Where(const TIncludeLine& include) {
    const char open = include.Angle ? '<' : '"';
    const char close = include.Angle ? '>' : '"';
    return include.File.generic_string() + ":" + std::to_string(include.Line) + ": #include " + open +
           include.Name + close;
}

} // namespace

std::vector<fs::path> SourceFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator();
         ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory() && (name.starts_with(".") || IsBuildFolder(entry->path()))) {
            // Without this the iterator would still descend into the folder on the next step. The
            // root itself is not among the entries, so a root with a hidden name is still read.
            entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file() && IsSource(entry->path()))
            files.push_back(entry->path().lexically_relative(root));
    }
    // Directory iteration has no fixed order; sorting makes the messages come out the same on each
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<TIncludeLine> IncludeLines(const fs::path& root, const fs::path& file) {
    // Group 1 is the opening bracket or quote and group 2 the name. Spaces may stand before and
    // after the #, but an include behind // does not match.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<TIncludeLine> lines;
    std::ifstream in(root / file);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::smatch match;
        if (std::regex_search(text, match, kInclude))
            lines.push_back({file, number, match[2].str(), match[1].str() == "<"});
    }
    return lines;
}

std::vector<std::string> LayerViolations(const fs::path& root, const TLayerTable& table) {
    const auto reach = Reach(table);
    std::vector<std::string> violations;
    for (const fs::path& file : SourceFiles(root)) {
        const TLayer* layer = LayerOf(file, table);
        if (!layer) {
            // One message stands for the whole file, since without a layer its includes can't be
            // judged.
            violations.push_back(file.generic_string() + ": in no layer of the table");
            continue;
        }
        for (const TIncludeLine& include : IncludeLines(root, file)) {
            // Includes in angle brackets are never resolved to a file; the one thing checked is Qt
            // in a layer without it.
            if (include.Angle) {
                if (layer->QtFree && IsQtHeader(include.Name))
                    violations.push_back(Where(include) + ": " + layer->Folder + " builds without Qt");
                continue;
            }
            // Must come before Resolve, which would report these as not found.
            if (IsGenerated(include.Name))
                continue;
            const std::optional<fs::path> target = Resolve(root, include, table.IncludeRoots);
            if (!target) {
                violations.push_back(Where(include) + ": not found beside the file or in an include root");
                continue;
            }
            const TLayer* to = LayerOf(*target, table);
            // A target in no layer is refused too, unless an exception names it. The lookup with
            // at can't throw, because Reach makes an entry for each layer of the table.
            const bool allowed = to && reach.at(layer->Folder).contains(to->Folder);
            if (!allowed && !IsException(table, file, *target))
                violations.push_back(Where(include) + ": " + layer->Folder + " may not include " +
                                     target->generic_string() + " (" + (to ? to->Folder : "no layer") + ")");
        }
    }
    return violations;
}

std::vector<std::string> LinesMentioning(const fs::path& root, const std::string& word,
                                         const std::vector<std::string>& folders, const std::string& except) {
    std::vector<std::string> lines;
    for (const fs::path& file : SourceFiles(root)) {
        const bool inside = std::any_of(folders.begin(), folders.end(),
                                        [&](const std::string& folder) { return IsWithin(file, folder); });
        // The excepted folder wins even where it lies inside a named one.
        if (!inside || IsWithin(file, except))
            continue;
        std::ifstream in(root / file);
        std::string text;
        for (int number = 1; std::getline(in, text); ++number)
            if (text.find(word) != std::string::npos)
                lines.push_back(file.generic_string() + ":" + std::to_string(number) + ": " + text);
    }
    return lines;
}
