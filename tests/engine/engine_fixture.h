// Small helpers shared by the engine tests.
#pragma once

#include "Ffmpeg_Converter.h"
#include "Output_Profile_List.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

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

// `text` as part of a test's name: letters and digits kept, anything else "_".
inline std::string TestNamePart(std::string_view text)
{
    std::string name;
    for (char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The name of the factory row `row` as part of a test's name.
inline std::string RowTestName(int row)
{
    ffmpeg_preset preset;
    Ffmpeg_GetPreset(preset, row);
    return TestNamePart(preset.name);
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

// Shell lines that turn the arguments of an input's probe, whose report
// comes with the decode of a first frame, into those of the report alone
// ("-i FILE"), which the stand-in converters answer.
inline const std::string kProbeAsReport =
    "case \" $* \" in *' -map 0:V:0? '*) while [ \"$1\" != -i ]; do shift; done; set -- -i \"$2\" ;; esac\n";

// Shell lines that print the first packets of a video and an audio stream,
// as the converter lists them ("-f framecrc").
inline const std::string kPacketsOfBoth = "  printf '#tb 0: 1/25\\n#media_type 0: video\\n#tb 1: 1/44100\\n"
                                          "#media_type 1: audio\\n0, 0, 0, 1, 9, 0x0\\n1, 0, 0, 1152, 9, 0x0\\n'\n";

// Points the engine at a shell script for as long as it lives, and back at
// the converter before it afterwards; the script and anything it logs live
// in a temporary folder of its own.
class ScriptConverter {
public:
    // No script yet: the converter stays as it is until Write.
    ScriptConverter() = default;
    // `script` is the body after "#!/bin/sh"; Folder() in it is this
    // converter's folder, ending in "/".
    explicit ScriptConverter(const std::function<std::string(const std::string& folder)>& script)
    {
        Write(script(Folder()));
    }
    ~ScriptConverter() { Ffmpeg_ExePath = old_; }
    ScriptConverter(const ScriptConverter&) = delete;
    ScriptConverter& operator=(const ScriptConverter&) = delete;

    // Makes `body` (after "#!/bin/sh") the converter, in place of the
    // script before; the script's path.
    std::string Write(const std::string& body)
    {
        const std::string path = Folder() + "ffmpeg";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0755);
        Ffmpeg_ExePath = path;
        return path;
    }

    std::string Folder() const { return dir_.path().toStdString() + "/"; }

private:
    QTemporaryDir dir_;
    std::string old_ = Ffmpeg_ExePath;
};

// Whether a converter argument list holds `option`.
inline bool Has(const std::vector<std::string>& args, const std::string& option)
{
    return std::find(args.begin(), args.end(), option) != args.end();
}

// The argument after `option`, or "(none)".
inline std::string ValueOf(const std::vector<std::string>& args, const std::string& option)
{
    auto it = std::find(args.begin(), args.end(), option);
    return it != args.end() && it + 1 != args.end() ? *(it + 1) : "(none)";
}

} // namespace engine_fixture
