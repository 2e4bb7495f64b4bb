#pragma once

#include <QSize>
#include <QString>

// What a recorded movie holds, read back with libavformat: its container, tracks, length and
// whether its last second still decodes.
struct MovieProbe
{
    bool opened = false;
    QString brand; // the file type's major brand; "qt" for a QuickTime movie
    QString videoCodec;
    QSize videoSize;
    QString audioCodec;
    int sampleRate = 0;
    int channels = 0;
    double durationS = 0;
    int videoFrames = 0;
    bool endDecodes = false;

    static MovieProbe of(const QString& path);
};
