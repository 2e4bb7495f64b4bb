#pragma once

#include <QVector>

// A picture setting of the open camera through its standard controls. Plain data.
struct PictureControl
{
    // The order is the order in which stored values are set again: each mode before its value.
    enum Kind {
        FocusAuto, // 1 automatic, 0 locked where it stands
        ExposureAuto, // 1 automatic, 0 fixed
        ExposureTime, // in the camera's units of 100 microseconds
        WhiteBalanceAuto, // 1 automatic, 0 a fixed temperature
        WhiteBalanceTemperature, // kelvin
        PowerLineFrequency, // 0 off, 1 50 Hz, 2 60 Hz
        KindCount
    };

    Kind kind = FocusAuto;
    bool offered = false;
    int min = 0;
    int max = 0;
    int step = 1;
    int value = 0;
};

using PictureControls = QVector<PictureControl>;
