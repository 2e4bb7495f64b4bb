#pragma once

#include "sources/FilmSource.h"

// A film source whose trick-play step clock the test sets.
class SteppedFilmSource : public FilmSource
{
public:
    using FilmSource::FilmSource;
    qint64 elapsed = 0;

protected:
    qint64 stepElapsed() const override { return elapsed; }
    void restartStep() override { elapsed = 0; }
};
