/*
 * Decides whether an encoding job may start and gathers what it starts with. The source is probed
 * once, and that probe feeds the component's rule, the length, the time checks and the clash test.
 * The first failure returns at once; *start is written only after the last check, so a refusal
 * leaves it untouched.
 */
#include "encoder_start.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "win/files.h"

namespace {

// The folder part of a path ("." for a bare name), as stat takes it.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // A slash at index 0 is the root itself, where substr would give an empty path: "/a.mpg" gives
    // "/", "out/a.mpg" gives "out".
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

EncoderRefusal Refuse(HRESULT hr, std::string text)
{
    return {hr, std::move(text)};
}

}  // namespace

EncoderRefusal CheckEncoderStart(const EncoderStartRequest& request, EncoderStart* start)
{
    if (request.source.empty()) return Refuse(E_INVALIDARG, "No source file is set.");
    if (request.output.empty()) return Refuse(E_INVALIDARG, "No output file is set.");
    if (request.settings) {
        EncoderRefusal refusal = request.settings();
        if (refusal.Refused()) return refusal;
    }

    SourceProbe probe;
    HRESULT hr = ProbeMediaFile(request.source, &probe);
    if (FAILED(hr)) return Refuse(hr, "The source file \"" + request.source + "\" cannot be opened.");
    if (request.sourceRule) {
        EncoderRefusal refusal = request.sourceRule(probe);
        if (refusal.Refused()) return refusal;
    }
    double length = 0.0;
    for (const ProbedStream& stream : probe.streams) length = std::max(length, stream.length);
    // The container's duration counts only when no stream has a length above 0.
    if (!(length > 0.0)) length = probe.duration;

    // NaN compares false with 0, so the finite test must catch it.
    if (!std::isfinite(request.startTime) || request.startTime < 0.0)
        return Refuse(E_INVALIDARG, "The start time must not be negative.");
    if (length > 0.0 && request.startTime >= length)
        return Refuse(E_INVALIDARG, "The start time is past the end of the source.");

    OutputCommit files(request.files.empty() ? std::vector<std::string>{request.output} : request.files);
    std::string clash = files.ClashWithSource(request.source);
    // The probe may have opened another file than the one named, which must not be overwritten
    // either.
    if (clash.empty() && probe.openedPath != request.source) clash = files.ClashWithSource(probe.openedPath);
    if (!clash.empty()) {
        bool output = clash == files.Outputs()[0] || clash == files.Temporary(0);
        return Refuse(E_INVALIDARG, output ? "The output file is the source file."
                                           : "The file " + clash +
                                                 " that this job writes beside the output is the "
                                                 "source file.");
    }
    if (!IsFolder(FolderOf(request.output)))
        return Refuse(HRESULT_FROM_WIN32(3),
                      "The folder of the output file \"" + request.output + "\" does not exist.");
    // A temporary that an earlier run left (a crash, a killed process) makes way.
    if (!files.Begin())
        return Refuse(HRESULT_FROM_WIN32(GetLastError()),
                      "The output file \"" + request.output +
                          "\" cannot be written: a folder has its name or a file beside it cannot be replaced.");

    // With length 60 and start 10, an end of 30 gives a range of 20, while 0 or 90 falls back to
    // 60 and gives 50. With an unknown length, an end of 30 still gives 20, but no end gives -10,
    // clamped to 0 below.
    double end =
        request.endTime > request.startTime && (length <= 0.0 || request.endTime < length) ? request.endTime : length;
    start->source = std::move(probe);
    start->sourceLength = length;
    start->rangeLength = std::max(0.0, end - request.startTime);
    start->files = std::move(files);
    return {};
}
