#pragma once

#include <QVector>

// The process's memory over a long run. Readings come often; each sample keeps the floor and the
// peak of the readings since the last one. Short-lived peaks (a large photograph on show, a movie
// being rewritten) hide a slow leak in single readings; the floor moves only when memory stays.
class MemorySampler
{
public:
    struct Sample
    {
        double seconds = 0; // on the run's clock
        double rssMb = 0; // resident set (VmRSS), floor
        double heapMb = 0; // C heap in use, arenas and mapped blocks alike, floor
        double rssPeakMb = 0;
        double heapPeakMb = 0;
    };

    void read();
    // The floor and peak of the readings since the last sample (one reading now when there were none).
    Sample take(double seconds);

    // The least-squares slope of one figure over the samples at or after fromSeconds, in MB per hour;
    // 0 with fewer than two such samples.
    static double slopePerHour(const QVector<Sample>& samples, double fromSeconds, double Sample::*figure);

private:
    Sample current;
    int readings = 0;
};
