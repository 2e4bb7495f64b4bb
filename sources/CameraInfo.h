#pragma once

#include <QString>

// One camera on the bus as the chooser and the settings know it. Plain data, copied freely.
struct CameraInfo
{
    quint16 vendor = 0;
    quint16 product = 0;
    QString serial;
    QString name; // the product name the device reports, possibly empty
    int bus = 0;
    int address = 0;

    bool isValid() const { return vendor != 0 || product != 0; }
    bool isDocumentCamera() const { return vendor == 0x04FC && product == 0x6330; }
    // What the settings keep a camera by: the same camera again after a replug on another port.
    QString key() const
    {
        return QStringLiteral("%1:%2:%3")
            .arg(vendor, 4, 16, QLatin1Char('0'))
            .arg(product, 4, 16, QLatin1Char('0'))
            .arg(serial);
    }
};
