// Small helpers shared by the engine tests.
#pragma once

#include "Ffmpeg_Converter.h"
#include "Output_Profile_List.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine_fixture {

// A conversion job that frees itself.
struct job_deleter {
    void operator()(ffmpeg_rec* job) const { Ffmpeg_JobFree(job); }
};
using Job = std::unique_ptr<ffmpeg_rec, job_deleter>;

// `piece` `count` times over ("\u00e9" 150 times: 300 bytes).
inline std::string Repeat(std::string_view piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// A custom profile made from a factory row, with its own description.
inline std::unique_ptr<profile_item> Custom(int32_t factory_row, const std::string& desc)
{
    auto item = std::make_unique<profile_item>();
    Ffmpeg_GetPreset(item->rec.preset, factory_row);
    item->rec.preset.desc = desc;
    item->rec.preset.category = kCustomCategory;
    return item;
}

} // namespace engine_fixture
