// What the render engine tells the front-end filters of one group: the range rendered, the
// group's rate or sample format, and where the group's clip lies. Plain values, set on the
// apartment thread while the graph is stopped and read by the filters when they start.
#pragma once

#include "media/timeline/group_timing.h"

struct GroupTiming {
    RenderRange range;
    bool hasClip = false;
    ClipPlacement clip;
    // Video
    AVRational rate{15, 1};
    double sourceRate = 0.0;  // the clip's file, 0 when unknown
    int width = 0;            // the group's picture
    int height = 0;
    // Audio
    int sampleRate = 44100;
    int channels = 2;
};
