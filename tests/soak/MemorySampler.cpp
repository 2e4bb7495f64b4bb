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
    // The allocator keeps freed pages up to its high-water mark, which takes several recordings
    // to reach; handing them back first leaves the pages that hold live memory.
    malloc_trim(0);
    rss.push_back(residentMb());
    heap.push_back(heapMb());
}

MemorySampler::Sample MemorySampler::take(double seconds)
{
    if (rss.empty())
        read();
    auto lowMark = [](std::vector<double>& readings) {
        const size_t rank = std::min<size_t>(2, readings.size() - 1);
        std::nth_element(readings.begin(), readings.begin() + long(rank), readings.end());
        return readings[rank];
    };
    Sample sample;
    sample.seconds = seconds;
    sample.rssPeakMb = *std::max_element(rss.begin(), rss.end());
    sample.heapPeakMb = *std::max_element(heap.begin(), heap.end());
    sample.rssMb = lowMark(rss);
    sample.heapMb = lowMark(heap);
    rss.clear();
    heap.clear();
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
