#include "MemorySampler.h"

#include <QFile>

#include <malloc.h>

#include <algorithm>

namespace {

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double heapMb()
{
    const struct mallinfo2 heap = mallinfo2();
    // Frame-sized blocks lie above the mapping threshold: they are in use as much as arena memory.
    return double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

} // namespace

void MemorySampler::read()
{
    const double rss = residentMb();
    const double heap = heapMb();
    if (readings++ == 0) {
        current.rssMb = current.rssPeakMb = rss;
        current.heapMb = current.heapPeakMb = heap;
        return;
    }
    current.rssMb = std::min(current.rssMb, rss);
    current.heapMb = std::min(current.heapMb, heap);
    current.rssPeakMb = std::max(current.rssPeakMb, rss);
    current.heapPeakMb = std::max(current.heapPeakMb, heap);
}

MemorySampler::Sample MemorySampler::take(double seconds)
{
    if (readings == 0)
        read();
    Sample sample = current;
    sample.seconds = seconds;
    readings = 0;
    return sample;
}

double MemorySampler::slopePerHour(const QVector<Sample>& samples, double fromSeconds, double Sample::*figure)
{
    double n = 0, sumT = 0, sumY = 0;
    for (const Sample& sample : samples) {
        if (sample.seconds < fromSeconds)
            continue;
        ++n;
        sumT += sample.seconds;
        sumY += sample.*figure;
    }
    if (n < 2)
        return 0;
    const double meanT = sumT / n;
    const double meanY = sumY / n;
    double covariance = 0, variance = 0;
    for (const Sample& sample : samples) {
        if (sample.seconds < fromSeconds)
            continue;
        covariance += (sample.seconds - meanT) * (sample.*figure - meanY);
        variance += (sample.seconds - meanT) * (sample.seconds - meanT);
    }
    return variance > 0 ? covariance / variance * 3600.0 : 0;
}
