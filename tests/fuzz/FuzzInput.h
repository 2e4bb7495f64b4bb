#pragma once

#include <cstddef>
#include <cstdint>

// Takes the choices of one fuzz case from the front of its input; an exhausted input reads as
// zeros, so every input is a valid case.
class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size)
        : data(data)
        , size(size)
    {
    }

    uint8_t byte() { return position < size ? data[position++] : 0; }
    int number(int lowest, int highest)
    {
        const unsigned value = unsigned(byte()) << 8 | byte();
        return lowest + int(value % unsigned(highest - lowest + 1));
    }
    bool flag() { return byte() & 1; }
    const uint8_t* rest() const { return data + position; }
    size_t remaining() const { return size - position; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};
