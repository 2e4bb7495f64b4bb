#pragma once

#include "canvas/PixelKernels.h"

#include <QTest>

Q_DECLARE_METATYPE(PixelKernels::Isa)

// A data column "isa" with a row for each instruction set of the kernels that this processor runs.
inline void addIsaRows()
{
    QTest::addColumn<PixelKernels::Isa>("isa");
    QTest::newRow("scalar") << PixelKernels::Isa::Scalar;
    QTest::newRow("SSE2") << PixelKernels::Isa::Sse2;
    if (PixelKernels::supports(PixelKernels::Isa::Avx2))
        QTest::newRow("AVX2") << PixelKernels::Isa::Avx2;
}
