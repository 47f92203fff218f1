// The convolution presets file: lines of comma-separated fields, read afresh
// by the Special Effects Engine whenever it lists or applies a preset.
#include <string>
#include <string_view>
#include <vector>

#include "effects/uConvolvePresets.h"
#include "effects/uStrTools.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitPresetLines(text);

    // Written back, the lines read back as the same lines.
    fuzz::Require(SplitPresetLines(JoinPresetLines(lines)) == lines, "the lines read back as written");

    std::vector<std::string> fields;
    for (const std::string& line : lines) {
        fields.clear();
        SplitDelimited(fields, line, ',');
        TConvolutionKernel kernel{};
        int divider = 1;
        bool read = false;
        try {
            read = ReadPresetValues(line, [&](int index, int value) {
                fuzz::Require(index >= 0 && index <= 25, "values go to the 25 weights and the divider");
                if (index < 25)
                    kernel[std::size_t(index)] = value;
                else
                    divider = value;
            });
        } catch (const ETessarel&) {
            continue; // a field that is not a number: the message the user reads
        }
        if (!read || fields.empty() || fields.front().find_first_of(",\r\n") != std::string::npos)
            continue;
        // A preset read whole is stored as a line that reads back the same.
        const std::string stored = PresetLine(fields.front(), kernel, divider);
        TConvolutionKernel again{};
        int dividerAgain = 0;
        ReadPresetValues(stored, [&](int index, int value) {
            if (index < 25)
                again[std::size_t(index)] = value;
            else
                dividerAgain = value;
        });
        fuzz::Require(again == kernel && dividerAgain == divider, "a stored preset reads back as stored");
    }
    return 0;
}
