#pragma once
// What the fuzz targets share: how their bytes become text, and how a broken promise stops the
// run with the input that broke it.

#include <cstddef>
#include <cstdint>
#include <QString>

struct FuzzText {
    // Bits of the first byte above the lowest one, for the target to choose variants with.
    std::uint8_t choice = 0;
    QString text;
};

// The lowest bit of the first byte reads the rest as UTF-8 (what typed and pasted text looks
// like) or as raw UTF-16 code units, which reach NULs and lone surrogates too.
FuzzText fuzzText(const std::uint8_t* data, std::size_t size);

// Ends the run as a crash, so that libFuzzer keeps the input, when a promise does not hold.
void require(bool holds, const char* promise, const QString& input, const QString& result);
