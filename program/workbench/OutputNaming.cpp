#include "workbench/OutputNaming.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// `path` up to its extension's period; a period inside a folder name is no extension.
std::string StreamStem(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? path.substr(0, dot) : path;
}

std::string ClipSuffix(int clip, int clipCount, int isSplitSize)
{
    if (isSplitSize == 0 || clipCount == 1) return {};
    char text[24];
    std::snprintf(text, sizeof text, "_clp%d", clip);
    return text;
}

// A name is free only when the job can write every one of its files without touching one that
// is there: a leftover elementary stream or DVD result would be overwritten or deleted.
bool AnyJobFileExists(const std::string& outputName, int formatIndex, int cdType, const PathExistsFn& exists)
{
    for (const std::string& file : JobFileNames(outputName, formatIndex, cdType))
        if (exists(file)) return true;
    return false;
}

}  // namespace

std::string FolderPrefix(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

std::vector<std::string> JobResultNames(const std::string& outputName, int formatIndex, int cdType)
{
    std::vector<std::string> files{outputName};
    if (formatIndex == 2 && cdType != 0 && cdType != 1) {
        const std::string stem = StreamStem(outputName);
        files.push_back(stem + ".m2v");
        files.push_back(stem + ".mpa");
    }
    return files;
}

std::vector<std::string> JobFileNames(const std::string& outputName, int formatIndex, int cdType)
{
    std::vector<std::string> files = JobResultNames(outputName, formatIndex, cdType);
    if (formatIndex != 1 && formatIndex != 2) return files;
    const std::string stem = StreamStem(outputName);
    files.push_back(stem + "_vid.mpg");
    files.push_back(stem + "_aud.mpg");
    return files;
}

std::string MakeOutputName(const std::string& folder, const std::string& sourcePath, int formatIndex, int mpegType,
                           const PathExistsFn& exists)
{
    const FormatNaming naming = NamingOf(formatIndex, mpegType);
    const std::string stem = FolderPrefix(folder) + OutputBaseName(sourcePath) + naming.suffix;
    std::string name = stem + naming.extension;
    for (int n = 1; AnyJobFileExists(name, formatIndex, 0, exists); ++n) name = stem + Numbered(n) + naming.extension;
    return name;
}

std::string MakeDiscOutputName(const std::string& folder, const std::string& sourcePath, int currentClip, int clipCount,
                               bool laterClip, int cdType, int isSplitSize, int& counter, const PathExistsFn& exists)
{
    const std::string stem = FolderPrefix(folder) + OutputBaseName(sourcePath) + DiscSuffixOf(cdType);
    const std::string extension = ".mpg";
    const auto nameOf = [&](int number, int clip) {
        return stem + (number > 0 ? Numbered(number) : std::string()) + ClipSuffix(clip, clipCount, isSplitSize) +
               extension;
    };
    if (laterClip) return nameOf(counter, currentClip);

    // Every clip of the entry shares the number, so the number must be free for all of them.
    const int clips = ClipSuffix(1, clipCount, isSplitSize).empty() ? 1 : std::max(clipCount, 1);
    const auto taken = [&](int number) {
        for (int clip = 1; clip <= clips; ++clip)
            if (AnyJobFileExists(nameOf(number, clip), 2, cdType, exists)) return true;
        return false;
    };
    counter = 0;
    while (taken(counter)) ++counter;
    return nameOf(counter, currentClip);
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

ElementaryStreamCleanUp CleanUpElementaryStreams(const std::string& outputFile, bool dvd,
                                                 const PathExistsFn& replaceable)
{
    ElementaryStreamCleanUp result;
    if (outputFile.empty()) return result;
    const std::string stem = StreamStem(outputFile);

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
        // The entry's own partial result from a stopped job makes way for the whole one.
        if (replaceable && replaceable(stream.final) &&
            ::rename(stream.intermediate.c_str(), stream.final.c_str()) == 0)
            continue;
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

std::optional<OwnFile> RecordOwnFile(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return OwnFile{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool IsUnchangedOwnFile(const OwnFile& own, const std::string& path)
{
    if (path != own.path) return false;
    const std::optional<OwnFile> now = RecordOwnFile(path);
    return now && now->device == own.device && now->inode == own.inode && now->size == own.size &&
           now->modified.tv_sec == own.modified.tv_sec && now->modified.tv_nsec == own.modified.tv_nsec;
}
