#include "workbench/OutputNaming.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "win/files.h"

bool PathExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string OutputBaseName(const std::string& sourcePath)
{
    const size_t slash = sourcePath.rfind('/');
    const size_t dot = sourcePath.rfind('.');
    if (dot == std::string::npos) return {};
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (dot < start) return {};
    return sourcePath.substr(start, dot - start);
}

namespace {

struct FormatNaming {
    const char* suffix;
    const char* extension;
};

FormatNaming NamingOf(int formatIndex, int mpegType)
{
    switch (formatIndex) {
        case 0:
            return {"_ToAvi", ".avi"};
        case 1:
            if (mpegType == 0) return {"_ToMpeg1", ".mpg"};
            if (mpegType == 1) return {"_ToMpeg2", ".mpg"};
            return {"", ".mpg"};
        case 3:
            return {"_ToWmv", ".wmv"};
        default:
            return {"", ""};
    }
}

std::string Numbered(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "_%d", n);
    return text;
}

const char* DiscSuffixOf(int cdType)
{
    if (cdType == 0) return "_ToVcd";
    if (cdType == 1) return "_ToSvcd";
    return "_ToDvd";
}

}  // namespace

std::string MakeOutputName(const std::string& folder, const std::string& sourcePath, int formatIndex, int mpegType,
                           const PathExistsFn& exists)
{
    const FormatNaming naming = NamingOf(formatIndex, mpegType);
    const std::string stem = folder + OutputBaseName(sourcePath) + naming.suffix;
    std::string name = stem + naming.extension;
    for (int n = 1; exists(name); ++n) name = stem + Numbered(n) + naming.extension;
    return name;
}

std::string MakeDiscOutputName(const std::string& folder, const std::string& sourcePath, int currentClip,
                               int clipCount, bool laterClip, int cdType, int isSplitSize, int& counter,
                               const PathExistsFn& exists)
{
    const std::string stem = folder + OutputBaseName(sourcePath) + DiscSuffixOf(cdType);
    std::string clip;
    if (isSplitSize != 0 && clipCount != 1) {
        char text[24];
        std::snprintf(text, sizeof text, "_clp%d", currentClip);
        clip = text;
    }
    const std::string extension = ".mpg";
    if (laterClip) return counter > 0 ? stem + Numbered(counter) + clip + extension : stem + clip + extension;

    counter = 0;
    std::string name = stem + clip + extension;
    while (exists(name)) {
        ++counter;
        name = stem + Numbered(counter) + clip + extension;
    }
    return name;
}

int& DiscNameCounter()
{
    static int counter = 0;
    return counter;
}

bool FolderExists(const std::string& path)
{
    // What "can it become the current directory" asks, without touching the process's current
    // directory, which other threads share.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool CreateFolderPath(const std::string& path)
{
    // No folder at all would put the outputs wherever the process happens to run.
    if (path.empty()) return false;
    std::string full = path;
    if (full.back() != '/') full += '/';

    std::vector<std::string> parts;
    size_t begin = 0;
    for (size_t slash = full.find('/'); slash != std::string::npos; slash = full.find('/', begin)) {
        parts.push_back(full.substr(begin, slash - begin));
        begin = slash + 1;
    }

    // The first part is the root ("" for an absolute path). A relative path has no drive to
    // start from here, so its first part is a folder to make like the others.
    std::string accumulated = parts.front();
    if (!accumulated.empty() && !FolderExists(accumulated) && !CreateDirectory(accumulated.c_str(), nullptr))
        return false;
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        if (accumulated.empty() || accumulated.back() != '/') accumulated += '/';
        accumulated += parts[i];
        if (FolderExists(accumulated)) continue;
        if (!CreateDirectory(accumulated.c_str(), nullptr)) return false;
    }
    return true;
}

ElementaryStreamCleanUp CleanUpElementaryStreams(const std::string& outputFile, bool dvd)
{
    ElementaryStreamCleanUp result;
    if (outputFile.empty()) return result;

    // The extension's period; a period inside a folder name is no extension.
    const size_t dot = outputFile.rfind('.');
    const size_t slash = outputFile.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? outputFile.substr(0, dot) : outputFile;

    const struct {
        std::string intermediate;
        std::string final;
    } streams[] = {
        {stem + "_vid.mpg", stem + ".m2v"},
        {stem + "_aud.mpg", stem + ".mpa"},
    };
    for (const auto& stream : streams) {
        if (!PathExists(stream.intermediate)) continue;
        if (!dvd) {
            DeleteFile(stream.intermediate.c_str());  // a failed deletion is of no consequence
            continue;
        }
        // MoveFile never replaces: an earlier result of the same name stays, and so does this one.
        if (!MoveFile(stream.intermediate.c_str(), stream.final.c_str())) {
            if (!result.failure.empty()) result.failure += "; ";
            result.failure += PathExists(stream.final)
                                  ? FileNameOf(stream.final) + " exists, kept " + FileNameOf(stream.intermediate)
                                  : FileNameOf(stream.intermediate) + " not renamed";
        }
    }
    return result;
}
