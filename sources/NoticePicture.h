#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A still picture that tells the presenter something in place of the one a source could not give:
// a headline with an optional second line, centred on a dark ground. Safe on any thread that may
// paint on a QImage (the application object must exist for its fonts).
class NoticePicture
{
public:
    static constexpr QSize size { 1280, 720 };

    static QImage draw(const QString& headline, const QString& detail = QString());
};
