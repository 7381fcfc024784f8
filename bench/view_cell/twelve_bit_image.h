#pragma once

// A 12-bit grey image of size x size with a gradient in both directions, ready to show in a
// cell: the image the cell and annotation benchmarks paint.
// std
#include <cstdint>
#include <memory>
// Local
#include "model/instance.h"
#include "model/instance_pixel_data.h"

inline std::unique_ptr<CInstance> twelveBitImage(int size)
{
    auto instance = std::make_unique<CInstance>(0, nullptr);
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    pixels->Deferred = 0;
    pixels->SetImageFormat(size, size, 12, 1);
    pixels->Info.Photometric = kPhotometricMonochrome2;
    pixels->Pixels.resize(size_t(size) * size * 2);
    auto *samples = reinterpret_cast<uint16_t *>(pixels->Pixels.data());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            samples[size_t(y) * size + x] = uint16_t(((x + y) * 4095) / (2 * size));
    pixels->LoadedInfo = pixels->Info;
    pixels->Loaded = 1;
    return instance;
}
