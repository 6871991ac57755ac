// What the progress area shows about the whole list during a run, beside the current file's
// bar: file k of n, the list's percent by source duration, the current file's speed and time
// left, the list's elapsed time and an estimate of its time left, and the window title.
// Pure functions of their arguments. Threads: any thread.
#pragma once

#include <string>
#include <vector>

// One entry of the run, as the driver sees it at a progress tick.
struct ListProgressEntry {
    double duration = 0;    // seconds of source
    bool finished = false;  // done or failed in this run
    bool current = false;   // the entry being converted
    int clip = 1;           // split disc jobs: the clip being converted, of clipCount
    int clipCount = 1;
};

struct ListProgressInput {
    std::vector<ListProgressEntry> entries;  // the entries of this run, in list order
    double position = 0;                     // the encoder's position in the current job, seconds
    double total = 0;                        // the current job's length, seconds (0: not known yet)
    double jobElapsed = 0;                   // seconds the current job has run
    double runElapsed = 0;                   // seconds since Convert
    double frameRate = 0;                    // the current source's frames per second (0: not known)
};

struct ListProgressDisplay {
    int fileNumber = 0;       // k of "file k of n"
    int fileCount = 0;        // n
    double percent = 0;       // the list's percent done, by source duration, 0 to 100
    double speed = 0;         // times real time of the current job (0: not known yet)
    double fps = 0;           // frames per second of the current job (0: not known)
    double jobLeft = -1;      // seconds left of the current job (-1: not known)
    double listLeft = -1;     // seconds left of the list (-1: not known)
    std::string speedText;    // "118.5 fps, 3.9x real time, 00:00:12 left", or "" before any speed is known
    std::string listCaption;  // "File 2 of 5  43.0%  00:01:10 elapsed, about 00:01:30 left"
    std::string title;        // "43% - Morvane"
};

ListProgressDisplay MakeListProgress(const ListProgressInput& input, const std::string& appTitle);
