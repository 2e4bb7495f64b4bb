#pragma once

#include <QVector>

#include <vector>

// The process's memory over a long run. Readings come often; each sample keeps a low mark and the
// peak of the readings since the last one. Short-lived peaks (a large photograph on show, a frame
// in the pipeline) hide a slow leak in single readings; the low mark moves only when memory stays.
class MemorySampler
{
public:
    struct Sample
    {
        double seconds = 0; // on the run's clock
        double rssMb = 0; // resident set (VmRSS) once the allocator's free pages are handed back
        double heapMb = 0; // C heap in use, arenas and mapped blocks alike
        double rssPeakMb = 0;
        double heapPeakMb = 0;
    };

    void read();
    // The low mark and peak of the readings since the last sample (one reading now when there were
    // none). The low mark passes over the two lowest readings: a buffer released and taken again
    // between two frames is no change in what the process holds.
    Sample take(double seconds);

    // The least-squares slope of one figure over the samples at or after fromSeconds, in MB per hour;
    // 0 with fewer than two such samples.
    static double slopePerHour(const QVector<Sample>& samples, double fromSeconds, double Sample::*figure);

private:
    std::vector<double> rss;
    std::vector<double> heap;
};
