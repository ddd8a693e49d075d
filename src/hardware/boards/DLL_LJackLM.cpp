/*
 * Lets the U12 driver talk to LabJack's C library as if it were the vendor's device control. The
 * driver's calls arrive at TLJackLMControl as dispatch numbers with a list of arguments;
 * InvokeByRef sends them to Sample or Digital, which convert the arguments, call the library and
 * write the results into the same list. MakeList needs no library and is computed here, with
 * Unpacked as its inverse.
 */
#include "hardware/boards/DLL_LJackLM.h"

#include <array>
#include <algorithm>
#include <string>

#include "hardware/boards/IO_LabJack_U12.h"
#include "platform/ActiveXHost.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace ljacklm {
long (*AISample)(long*, long, long*, long, long, long, long*, long*, long, long*, float*) = nullptr;
long (*AOUpdate)(long*, long, long, long, long*, long*, long, long, unsigned long*, float, float) = nullptr;
}  // namespace ljacklm

platform::VendorLibrary& LJackLMLibrary() {
    using platform::RequiredEntry;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "ljackuw.dll", {RequiredEntry("AISample", ljacklm::AISample), RequiredEntry("AOUpdate", ljacklm::AOUpdate)},
        {"libljacklm.so"});
    return *lib;
}

namespace {

// The four numbers of a packed list.
std::array<long, 4> Unpacked(int list) {
    // The lowest byte is the first number: 50462976 is hexadecimal 03020100 and gives 0, 1, 2, 3.
    // A fourth number of 128 or more makes the packed int negative, and the mask still returns it
    // unchanged.
    const auto bits = static_cast<unsigned>(list);
    return {static_cast<long>(bits & 0xFF), static_cast<long>((bits >> 8) & 0xFF),
            static_cast<long>((bits >> 16) & 0xFF), static_cast<long>((bits >> 24) & 0xFF)};
}

class TLJackLMControl final : public platform::ActiveXControl {
public:
    QVariant Invoke(int dispId, platform::ActiveXCall, const QVariantList& args) override {
        if (dispId != U12DispId::MakeList || args.size() < 4) throw platform::ActiveXError("no such member");
        unsigned packed = 0;
        // Each number is cut to its low byte, so 256 becomes 0. The shift is done unsigned because
        // a fourth number of 128 or more would not fit a signed int once moved up 24 bits.
        for (int i = 0; i < 4; ++i) packed |= (static_cast<unsigned>(args[i].toInt()) & 0xFF) << (8 * i);
        return static_cast<int>(packed);
    }

    // MakeList and unknown numbers fall through to Invoke, which raises the error for the unknown
    // ones.
    QVariant InvokeByRef(int dispId, platform::ActiveXCall kind, QVariantList& args) override {
        switch (dispId) {
            case U12DispId::AISample: return Sample(args);
            case U12DispId::DigitalIO: return Digital(args);
            default: return Invoke(dispId, kind, args);
        }
    }

private:
    // Throws before the callers write anything back, so after a library error the driver's
    // arguments still hold their old values.
    static void Check(long error) {
        if (error != 0) throw platform::ActiveXError("LabJack error " + std::to_string(error));
    }

    // idnum, demo, stateIO, updateIO, ledOn, numChannels, channels, gains, disableCal, overVoltage,
    // then the four voltages.
    static QVariant Sample(QVariantList& args) {
        // Fourteen arguments are needed because the voltages go to places 10 to 13. The pointer is
        // tested at each call, so a control used without the library raises an error instead of
        // calling through null.
        if (args.size() < 14 || ljacklm::AISample == nullptr) throw platform::ActiveXError("no library");
        long idnum = args[0].toInt();
        long stateIO = args[2].toInt();
        long overVoltage = 0;
        std::array<long, 4> channels = Unpacked(args[6].toInt());
        std::array<long, 4> gains = Unpacked(args[7].toInt());
        // The channel, gain and voltage arrays hold four elements, so the count must not exceed
        // that: 9 becomes 4, and 0 becomes 1.
        const long count = std::clamp<long>(args[5].toInt(), 1, 4);
        std::array<float, 4> volts{};
        Check(ljacklm::AISample(&idnum, args[1].toInt(), &stateIO, args[3].toInt(), args[4].toInt(), count,
                                channels.data(), gains.data(), args[8].toInt(), &overVoltage, volts.data()));
        args[0] = static_cast<int>(idnum);
        args[2] = static_cast<int>(stateIO);
        args[9] = static_cast<int>(overVoltage);
        for (int i = 0; i < 4; ++i) args[10 + i] = volts[static_cast<std::size_t>(i)];
        return 0;
    }

    // idnum, demo, trisD, trisIO, stateD, stateIO, updateDigital, resetCounter, count, the two
    // analog outputs.
    static QVariant Digital(QVariantList& args) {
        if (args.size() < 11 || ljacklm::AOUpdate == nullptr) throw platform::ActiveXError("no library");
        long idnum = args[0].toInt();
        long stateD = args[4].toInt();
        long stateIO = args[5].toInt();
        unsigned long count = 0;
        Check(ljacklm::AOUpdate(&idnum, args[1].toInt(), args[2].toInt(), args[3].toInt(), &stateD, &stateIO,
                                args[6].toInt(), args[7].toInt(), &count, args[9].toFloat(), args[10].toFloat()));
        args[0] = static_cast<int>(idnum);
        args[4] = static_cast<int>(stateD);
        args[5] = static_cast<int>(stateIO);
        // The counter is unsigned and can exceed the range of int, while a double holds whole
        // numbers exactly up to 2 to the power of 53. Place 8 is only written; its incoming value
        // is ignored.
        args[8] = static_cast<double>(count);
        return 0;
    }
};

}  // namespace

std::unique_ptr<platform::ActiveXControl> MakeLJackLMControl() { return std::make_unique<TLJackLMControl>(); }

}  // namespace nemrix
