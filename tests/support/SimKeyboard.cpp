// The simulated bus, keyboards and receivers: parsing requests, answering them,
// faults and expectations.
#include "SimKeyboard.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

// Gives violations one common wording, so that a failed test shows which request broke which rule.
std::string Describe(const Request& r)
{
    char text[96];
    snprintf(text, sizeof text, "request %02X %02X offset %d length %d on interface %d",
             r.Payload(0), r.Command(), r.Offset(), r.Length(), r.interfaceIndex);
    return text;
}

// The answer's header echoes the request's first five payload bytes, status 0x55.
Bytes AckFor(const Request& request)
{
    // Bytes 5 and 6 stay zero and the answer's data starts at byte 8, as in a request. Callers may
    // still overwrite any of it, which is how the faults in Write spoil an answer.
    Bytes answer(64, 0);
    for (int i = 0; i < 5; ++i) answer[size_t(i)] = request.Payload(i);
    answer[7] = 0x55;
    return answer;
}

// Milliseconds of the performance counter.
double CounterMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

}  // namespace

// The data follows the 8-byte header; the length field decides how much is taken, not the size of
// the report, so the padding of a short request stays out.
Bytes Request::Data() const
{
    Bytes data;
    for (int i = 0; i < Length(); ++i) data.push_back(Payload(8 + i));
    return data;
}

// Builds a 64-byte payload without the report id. The offset goes in low byte first: 312 (0x0138)
// gives 0x38 in byte 2 and 0x01 in byte 3. The length field is taken from `length`, not from
// data.size(), so the two can be made to disagree. Data beyond 56 bytes is dropped.
Bytes Payload(uint8_t command, int offset, int length, const Bytes& data)
{
    Bytes payload(64, 0);
    payload[0] = 0xAA;
    payload[1] = command;
    payload[2] = uint8_t(offset & 0xFF);
    payload[3] = uint8_t(offset >> 8);
    payload[4] = uint8_t(length);
    for (size_t i = 0; i < data.size() && i + 8 < payload.size(); ++i) payload[i + 8] = data[i];
    return payload;
}

// ---- SimDevice ------------------------------------------------------------------------

SimDevice::~SimDevice()
{
    // When this base destructor runs, the derived device is already gone, while the bus could
    // still call it from another thread. So a device has to be off its bus earlier: through
    // LeaveBus, or because the bus was destroyed first and cleared `bus_`.
    if (bus_) {
        fprintf(stderr, "a simulated device went without leaving its bus first\n");
        std::abort();
    }
}

// Forget takes the bus's lock, so this waits for a write in progress to finish with the device. A
// second call finds no bus and does nothing.
void SimDevice::LeaveBus()
{
    if (SimHidBus* bus = bus_) bus->Forget(this);
    bus_ = nullptr;
}

// A negative command or offset matches every request, and `times` is how many matching requests
// the rule hits. Rules are tried in the order they were added.
void SimDevice::AddFault(Fault kind, int command, int offset, int times)
{
    faults_.push_back({kind, command, offset, times});
}

// The first call switches the device to strict order for good: once the list is used up, a further
// request is a violation. A negative offset or length accepts any value; the command must match.
void SimDevice::Expect(int command, int offset, int length)
{
    strictSequence_ = true;
    expected_.push_back({command, offset, length});
}

// Joins the violations recorded so far with the expectations no request has used up. It clears
// nothing, so a second call reports the same problems again.
std::vector<std::string> SimDevice::Verify() const
{
    std::vector<std::string> problems = violations_;
    for (const Expectation& e : expected_) {
        char text[80];
        snprintf(text, sizeof text, "missing request %02X offset %d length %d", e.command, e.offset,
                 e.length);
        problems.push_back(text);
    }
    return problems;
}

// Returns the fault as an int, or -1 for none. The first rule that matches and has uses left is
// charged for one use, so this may be called only once per request. With {NoAnswer, 0x14, -1, 2}
// the first two 0x14 requests are hit and the third is answered.
int SimDevice::TakeFault(const Request& request)
{
    for (Rule& rule : faults_) {
        if (rule.times <= 0) continue;
        if (rule.command >= 0 && rule.command != request.Command()) continue;
        if (rule.offset >= 0 && rule.offset != request.Offset()) continue;
        --rule.times;
        return int(rule.kind);
    }
    return -1;
}

// Checks the form of a request before Respond acts on it; `chunk` is the most data bytes one
// report of this interface carries. After false the device stays silent: the writer still gets a
// success from Write and notices only that no answer comes.
bool SimDevice::Accept(const Request& request, int chunk)
{
    // Recorded before the checks, so refused requests show up in the device's log too.
    received_.push_back(request);
    if (request.report.empty() || request.report[0] != 0) {
        Violation("report id is not 0: " + Describe(request));
        return false;
    }
    if (request.Payload(0) != 0xAA) {
        Violation("payload does not start with 0xAA: " + Describe(request));
        return false;
    }
    if (request.Payload(5) || request.Payload(6) || request.Payload(7)) {
        Violation("bytes 5-7 are not zero: " + Describe(request));
        return false;
    }
    if (request.Length() > chunk) {
        Violation("length above the chunk size: " + Describe(request));
        return false;
    }
    if (strictSequence_) {
        if (expected_.empty()) {
            Violation("unexpected " + Describe(request));
            return false;
        }
        // The expectation is used up even when the request does not match it. One wrong request
        // therefore costs one violation, and the next request is compared with the next
        // expectation.
        Expectation e = expected_.front();
        expected_.pop_front();
        if (e.command != request.Command() || (e.offset >= 0 && e.offset != request.Offset()) ||
            (e.length >= 0 && e.length != request.Length())) {
            char text[64];
            snprintf(text, sizeof text, " (expected %02X offset %d length %d)", e.command, e.offset,
                     e.length);
            Violation("wrong " + Describe(request) + text);
            return false;
        }
    }
    return true;
}

// Both ids are stored low byte first: a product id of 0x1234 becomes 0x34 in byte 11 and 0x12 in
// byte 12. Byte 13 carries the state, 4 for online and 2 for offline.
Bytes SimDevice::Notification(uint16_t vendorId, uint16_t productId, bool online)
{
    Bytes report(64, 0);
    report[0] = 0xAA;
    report[1] = 0xD0;
    report[8] = 0x01;
    report[9] = uint8_t(vendorId & 0xFF);
    report[10] = uint8_t(vendorId >> 8);
    report[11] = uint8_t(productId & 0xFF);
    report[12] = uint8_t(productId >> 8);
    report[13] = online ? 4 : 2;
    return report;
}

// A device that is on no bus has nowhere to send its report, so it is dropped.
void SimDevice::QueueInput(const Bytes& report)
{
    if (bus_) bus_->QueueInput(interface_, report);
}

// ---- SimKeyboard ----------------------------------------------------------------------

SimKeyboard::SimKeyboard(uint16_t vendorId, uint16_t productId)
    : vendorId_(vendorId),
      productId_(productId)
{}

SimKeyboard::SimKeyboard(const SimModel& model) : SimKeyboard(model.vendorId, model.productId)
{
    LoadModel(model);
}

// Rebuilds the whole command memory from the model. The model is kept by pointer, as a later
// factory reset loads it again, so it must outlive the keyboard. Clearing the blocks also ends the
// life of references handed out by Block.
void SimKeyboard::LoadModel(const SimModel& model)
{
    model_ = &model;
    blocks_.clear();
    aliases_.clear();
    SetBlock(0x12, CapabilityBlock(model));
    SetBlock(0x14, SettingsBlock(model));
    // An alias is a second command for the same memory: Respond stores what arrives under 0x15 in
    // the block of 0x14, where a request 0x14 then reads it.
    AliasBlock(0x15, 0x14);
    const Bytes defaults = DefaultKeyTable(model);
    // Each layer has a block of default keys (0x16 to 0x19) and a current table with its writing
    // alias. Layer 3, for example, has its defaults at 0x19, its current table at 0x20 and the
    // alias at 0x21.
    for (uint8_t layer = 0; layer < 4; ++layer) {
        SetBlock(uint8_t(0x16 + layer), defaults);
        const uint8_t current = uint8_t(0x1A + 2 * layer);
        SetBlock(current, defaults);
        AliasBlock(uint8_t(current + 1), current);
    }
    // The same pairing for five modes: reading commands 0x22, 0x24 up to 0x2A, each with its
    // writing alias one above.
    for (uint8_t mode = 0; mode < 5; ++mode) {
        const uint8_t read = uint8_t(0x22 + 2 * mode);
        DefineBlock(read, 384, false);
        AliasBlock(uint8_t(read + 1), read);
    }
    // The blocks marked writable have no separate reading command: a request stores its data and
    // gets the stored bytes back.
    DefineBlock(0x2D, size_t(model.macroUnits) * 256, true);
    DefineBlock(0x2E, 800, true);
    for (uint8_t shortCommand : {0x2F, 0x31, 0x3D}) DefineBlock(shortCommand, 56, true);
    SetBlock(0x32, LedTable(model));
    DefineBlock(0x34, 384, false);
    DefineBlock(0x36, 384, false);
    if (model.matrix) {
        DefineBlock(0x3A, 147, false);
        AliasBlock(0x3B, 0x3A);
        DefineBlock(0x3C, 98, true);
    }
    SetBattery(model.battery ? 87 : 0, 0);
}

void SimKeyboard::DefineBlock(uint8_t command, size_t size, bool writable)
{
    // Zero-filled; an existing block of that command is replaced with its content.
    blocks_[command] = {Bytes(size, 0), writable};
}

void SimKeyboard::SetBlock(uint8_t command, const Bytes& content, bool writable)
{
    blocks_[command] = {content, writable};
}

// Direct access to the memory, past the protocol. Pass the command that owns the block, not an
// alias: an unknown command gets a new empty block here, and Respond goes by the alias first and
// would not look at it.
Bytes& SimKeyboard::Block(uint8_t command)
{
    return blocks_[command].bytes;
}

void SimKeyboard::PushNotification(bool online)
{
    QueueInput(Notification(vendorId_, productId_, online));
}

bool SimKeyboard::LcdAnimation::Complete() const
{
    if (int(frames.size()) != frameCount) return false;
    for (const LcdFrame& frame : frames)
        if (frame.pixels.size() != size_t(width) * height * 2) return false;
    return true;
}

// Returns a copy, so later requests do not change what a test holds. A slot never written gives an
// empty animation.
SimKeyboard::LcdAnimation SimKeyboard::LcdSlot(int slot) const
{
    auto found = lcdSlots_.find(slot);
    return found == lcdSlots_.end() ? LcdAnimation() : found->second;
}

// An upload runs in a fixed order: 0x3E announces the animation and selects its slot, 0x3F opens
// the next frame, and 0x40 fills that frame piece by piece. `lcdSlot_` remembers the slot between
// requests, and `lcdWritten_` holds the bytes received for each frame; it grows together with the
// slot's frames. Every accepted request gets its data echoed.
bool SimKeyboard::RespondLcd(const Request& request, Bytes& answer)
{
    const Bytes data = request.Data();
    // Reads 16 bits, low byte first, and gives 0 past the end: the bytes 0x40 0x01 are 320.
    auto word = [&](size_t at) {
        return at + 1 < data.size() ? data[at] | (data[at + 1] << 8) : 0;
    };
    const uint8_t command = request.Command();
    // Both headers must carry exactly 8 bytes, which is what makes reading data[0] below valid.
    if (command == 0x3E || command == 0x3F) {
        if (request.Offset() != 0 || request.Length() != 8) {
            Violation("LCD header not 8 bytes at 0: " + Describe(request));
            return false;
        }
    }
    if (command == 0x3E) {
        LcdAnimation animation;
        animation.frameCount = word(1);
        animation.width = word(3);
        animation.height = word(5);
        lcdSlot_ = data[0];
        // A new announcement replaces the slot's earlier animation, so the count of written bytes
        // has to start over with it.
        lcdSlots_[lcdSlot_] = animation;
        lcdWritten_.clear();
    } else if (command == 0x3F) {
        auto slot = lcdSlots_.find(lcdSlot_);
        // Frames must come as 0, 1, 2 and so on below the announced count, and the next one may
        // start only when the previous one has all its bytes.
        if (slot == lcdSlots_.end() || word(0) != int(slot->second.frames.size()) ||
            word(0) >= slot->second.frameCount ||
            (!lcdWritten_.empty() &&
             lcdWritten_.back() != slot->second.frames.back().pixels.size())) {
            Violation("LCD frame out of order: " + Describe(request));
            return false;
        }
        LcdFrame frame;
        frame.delayMs = word(2);
        // Two bytes per pixel, allocated in full at once, so the size serves as the bound when the
        // pieces are copied in.
        frame.pixels.assign(size_t(slot->second.width) * slot->second.height * 2, 0);
        slot->second.frames.push_back(frame);
        lcdWritten_.push_back(0);
    } else {
        auto slot = lcdSlots_.find(lcdSlot_);
        if (slot == lcdSlots_.end() || slot->second.frames.empty()) {
            Violation("LCD pixels without a frame: " + Describe(request));
            return false;
        }
        Bytes& pixels = slot->second.frames.back().pixels;
        const size_t offset = size_t(request.Offset());
        // Pieces must join without gap or overlap: after a first piece of 56 bytes the next one
        // has to start at offset 56. This also refuses a piece sent twice.
        if (offset != lcdWritten_.back() || offset + data.size() > pixels.size()) {
            Violation("LCD pixels out of place: " + Describe(request));
            return false;
        }
        std::copy(data.begin(), data.end(), pixels.begin() + std::ptrdiff_t(offset));
        lcdWritten_.back() += data.size();
    }
    for (size_t i = 0; i < data.size(); ++i) answer[8 + i] = data[i];
    return true;
}

// Looks for the command in a fixed order: LCD upload, factory reset, alias, memory block, then the
// few commands with a computed answer. The order matters, as some commands, such as 0x31, also
// have a block. False means that no answer is sent.
bool SimKeyboard::Respond(const Request& request, int, Bytes& answer)
{
    const uint8_t command = request.Command();
    answer = AckFor(request);
    if (model_ && model_->lcd && command >= 0x3E && command <= 0x40)
        return RespondLcd(request, answer);
    // A request reaching beyond 56 bytes is not a reset; it falls through to the 56-byte block of
    // 0x31 and is reported there as past its end.
    if (command == 0x31 && model_ && request.Offset() + request.Length() <= 56) {
        // The factory reset: the memory the model left the factory with.
        const int battery = battery_, charge = charge_;
        LoadModel(*model_);
        SetBattery(battery, charge);
        return true;
    }
    auto alias = aliases_.find(command);
    if (alias != aliases_.end()) {
        auto target = blocks_.find(alias->second);
        if (target == blocks_.end()) {
            Violation("alias of a missing block: " + Describe(request));
            return false;
        }
        // The write goes into the target's memory whatever its `writable` flag says; that flag
        // only governs requests made with the target's own command.
        Bytes& memory = target->second.bytes;
        const size_t offset = size_t(request.Offset());
        const size_t length = size_t(request.Length());
        if (offset + length > memory.size()) {
            Violation("past the end of the block: " + Describe(request));
            return false;
        }
        // The answer returns the stored bytes. Accept has limited the length to the chunk size of
        // at most 56, so 8 + i stays inside the 64-byte answer.
        for (size_t i = 0; i < length; ++i) {
            memory[offset + i] = request.Payload(int(8 + i));
            answer[8 + i] = memory[offset + i];
        }
        return true;
    }
    auto block = blocks_.find(command);
    if (block != blocks_.end()) {
        MemoryBlock& memory = block->second;
        const size_t offset = size_t(request.Offset());
        const size_t length = size_t(request.Length());
        if (offset + length > memory.bytes.size()) {
            Violation("past the end of the block: " + Describe(request));
            return false;
        }
        // For a read-only block the request's data is ignored and the answer shows the memory as
        // it is.
        if (memory.writable)
            for (size_t i = 0; i < length; ++i)
                memory.bytes[offset + i] = request.Payload(int(8 + i));
        for (size_t i = 0; i < length; ++i) answer[8 + i] = memory.bytes[offset + i];
        return true;
    }
    switch (command) {
        case 0x10:
        case 0x11: return true;
        case 0x30:
            answer[8] = uint8_t(battery_);
            answer[9] = uint8_t(charge_);
            return true;
        // This answer is a whole notification, not an acknowledgement with data, so it replaces
        // the header made above.
        case 0xD0: answer = Notification(vendorId_, productId_, true); return true;
        default: Violation("unknown command: " + Describe(request)); return false;
    }
}

// ---- SimReceiver ----------------------------------------------------------------------

void SimReceiver::SetKeyboardOnline(bool online, bool notify)
{
    // The state changes even without a notification, so a test can let the keyboard vanish
    // silently and have the host find out by asking.
    online_ = online;
    if (notify) PushNotification();
}

void SimReceiver::PushNotification()
{
    PushNotification(online_, namesKeyboard_);
}

void SimReceiver::PushNotification(bool online, bool namesKeyboard)
{
    // The vendor id is sent in either case; a notification that does not name the keyboard carries
    // product id 0.
    QueueInput(
        Notification(keyboard_.VendorId(), namesKeyboard ? keyboard_.ProductId() : 0, online));
}

Bytes SimReceiver::UnaskedNotification(uint16_t) const
{
    return Notification(keyboard_.VendorId(), namesKeyboard_ ? keyboard_.ProductId() : 0, online_);
}

// Answers the probe and the state query itself and passes everything else to the keyboard behind
// it.
bool SimReceiver::Respond(const Request& request, int chunk, Bytes& answer)
{
    switch (request.Command()) {
        case 0x10:
            answer = AckFor(request);
            // The probe is acknowledged either way. Only the ids in bytes 9 to 12 tell whether a
            // keyboard is there: they stay zero when it is offline or the probe is set not to find
            // it.
            if (online_ && answersProbe_) {
                answer[9] = uint8_t(keyboard_.VendorId() & 0xFF);
                answer[10] = uint8_t(keyboard_.VendorId() >> 8);
                answer[11] = uint8_t(keyboard_.ProductId() & 0xFF);
                answer[12] = uint8_t(keyboard_.ProductId() >> 8);
            }
            return true;
        case 0xD0:
            answer = Notification(keyboard_.VendorId(), namesKeyboard_ ? keyboard_.ProductId() : 0,
                                  online_);
            return true;
        default:
            // With the keyboard offline nothing answers and no violation is recorded; the host
            // sees a successful write followed by a read that times out.
            if (!online_) return false;
            // The keyboard behind the receiver answers. (Faults are those of the receiver,
            // the device on the interface.)
            if (!keyboard_.Accept(request, chunk)) return false;
            return static_cast<SimDevice&>(keyboard_).Respond(request, chunk, answer);
    }
}

// ---- SimHidBus ------------------------------------------------------------------------

SimHidBus::SimHidBus() = default;
SimHidBus::~SimHidBus()
{
    // Devices that outlive the bus must not reach back into it.
    for (Port& port : interfaces_)
        if (port.config.device && port.config.device->bus_ == this)
            port.config.device->bus_ = nullptr;
}

// The port stays in the list, unplugged and without a device, because the indices of the other
// interfaces must not shift.
void SimHidBus::Forget(SimDevice* device)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (Port& port : interfaces_) {
        if (port.config.device != device) continue;
        port.config.device = nullptr;
        port.plugged = false;
        port.input.clear();
    }
}

// The index is the position in the list and stays valid, as ports are never removed. The device
// remembers it as the place its reports go to, so a device added twice would send to the later
// interface.
int SimHidBus::AddInterface(const SimInterface& config)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Port port;
    port.config = config;
    interfaces_.push_back(port);
    const int index = int(interfaces_.size()) - 1;
    if (config.device) {
        config.device->bus_ = this;
        config.device->interface_ = index;
    }
    return index;
}

// Returns the index of the vendor interface, the one the keyboard answers on. With the other
// interfaces on an empty bus the boot keyboard is 0, the vendor interface 1 and the media keys 2.
int SimHidBus::AddKeyboard(SimKeyboard& keyboard, int reportBytes, const wchar_t* productString,
                           bool otherInterfaces)
{
    SimInterface config;
    config.vendorId = keyboard.VendorId();
    config.productId = keyboard.ProductId();
    config.productString = productString ? productString : L"";
    if (otherInterfaces) {
        SimInterface boot = config;  // the boot keyboard
        boot.usagePage = 0x01;
        boot.usage = 0x06;
        boot.inputLength = 9;
        boot.outputLength = 2;
        AddInterface(boot);
    }
    // One byte more than the payload, for the report id.
    config.inputLength = config.outputLength = reportBytes + 1;
    config.device = &keyboard;
    const int vendor = AddInterface(config);
    if (otherInterfaces) {
        SimInterface consumer = config;  // media keys
        // The copied config already names the keyboard. Left in, AddInterface would redirect the
        // keyboard's reports to this interface.
        consumer.device = nullptr;
        consumer.usagePage = 0x0C;
        consumer.usage = 0x01;
        consumer.inputLength = 3;
        consumer.outputLength = 0;
        AddInterface(consumer);
    }
    return vendor;
}

// Only the receiver gets an interface here; its keyboard is reached through the receiver's
// Respond.
int SimHidBus::AddReceiver(SimReceiver& receiver, uint16_t vendorId, uint16_t productId,
                           int reportBytes, const wchar_t* productString)
{
    SimInterface config;
    config.vendorId = vendorId;
    config.productId = productId;
    config.productString = productString ? productString : L"";
    config.inputLength = config.outputLength = reportBytes + 1;
    config.device = &receiver;
    return AddInterface(config);
}

int SimHidBus::AddModel(SimKeyboard& keyboard)
{
    const SimModel* model = keyboard.ModelOf();
    if (!model) return AddKeyboard(keyboard);
    return AddKeyboard(keyboard, model->reportBytes, model->productString);
}

// Returns -1 and adds nothing when the keyboard has no model or the model has no receiver.
int SimHidBus::AddModelReceiver(SimReceiver& receiver)
{
    const SimModel* model = receiver.Keyboard().ModelOf();
    if (!model || !model->HasReceiver()) return -1;
    return AddReceiver(receiver, model->receiverVendorId, model->receiverProductId,
                       model->reportBytes, model->receiverProductString);
}

// Open handles stay open, but reads and writes on them fail until Plug is called. Reports not yet
// read are lost.
void SimHidBus::Unplug(int index)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    interfaces_[size_t(index)].plugged = false;
    interfaces_[size_t(index)].input.clear();
}

void SimHidBus::Plug(int index)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    interfaces_[size_t(index)].plugged = true;
}

void SimHidBus::QueueInput(int index, const Bytes& report)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Port& port = interfaces_[size_t(index)];
    if (!port.plugged) return;
    // Reports are queued without the report id, so they are one byte shorter than the input
    // length. A 64-byte answer on an interface with input length 33 is cut to 32 bytes; a shorter
    // one is padded with zeros.
    Bytes sized(size_t(std::max(port.config.inputLength - 1, 0)), 0);
    std::copy_n(report.begin(), std::min(report.size(), sized.size()), sized.begin());
    port.input.push_back(sized);
}

size_t SimHidBus::PendingInput(int index) const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return interfaces_[size_t(index)].input.size();
}

std::vector<Request> SimHidBus::WritesTo(int index) const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::vector<Request> result;
    for (const Request& r : writes_)
        if (r.interfaceIndex == index) result.push_back(r);
    return result;
}

// Counts how often the interface was opened, closed handles included, since handles are never
// removed from the list. OpenHandles counts those still open.
int SimHidBus::OpenCount(int index) const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    int count = 0;
    for (const auto& h : handles_)
        if (h->index == index) ++count;
    return count;
}

int SimHidBus::OpenHandles() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    int count = 0;
    for (const auto& h : handles_)
        if (!h->closed) ++count;
    return count;
}

// Returns the entries of one interface but empties the log for all of them, so what the others
// logged is gone. The simulated time and the count of failed writes are kept, unlike in ClearLog.
SimHidBus::Log SimHidBus::TakeLog(int index)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Log log;
    for (const Request& r : writes_)
        if (r.interfaceIndex == index) log.writes.push_back(r);
    for (const ReadRecord& r : reads_)
        if (r.interfaceIndex == index) log.reads.push_back(r);
    writes_.clear();
    reads_.clear();
    sleeps_.clear();
    // Tells a ReadTimeout still waiting that the position it remembers no longer belongs to its
    // record.
    ++logGeneration_;
    return log;
}

void SimHidBus::ClearLog()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    writes_.clear();
    reads_.clear();
    sleeps_.clear();
    ++logGeneration_;
    simulatedMs_ = 0;
    failedWrites_ = 0;
}

void SimHidBus::ClearAllLogs()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // ClearLog takes the lock again on the same thread, which works because the mutex is
    // recursive.
    ClearLog();
    for (Port& port : interfaces_)
        if (port.config.device) port.config.device->ClearLog();
}

int SimHidBus::Init()
{
    ++inits_;
    return 0;
}

int SimHidBus::Exit()
{
    ++exits_;
    return 0;
}

std::vector<HidInterfaceInfo> SimHidBus::Enumerate(unsigned short vendorId,
                                                   unsigned short productId)
{
    std::function<void()> hook;
    {
        // The hook is copied under the lock, so replacing it meanwhile does not disturb the call
        // below.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        hook = enumerateHook_;
    }
    if (hook) hook();  // outside the bus's lock: it may wait for other threads
    std::lock_guard<std::recursive_mutex> guard(lock_);
    std::vector<HidInterfaceInfo> list;
    for (size_t i = 0; i < interfaces_.size(); ++i) {
        const Port& port = interfaces_[i];
        // A vendor or product id of 0 matches every interface.
        if (!port.plugged || (vendorId && vendorId != port.config.vendorId) ||
            (productId && productId != port.config.productId))
            continue;
        HidInterfaceInfo info;
        info.path = PathOf(int(i));
        info.vendorId = port.config.vendorId;
        info.productId = port.config.productId;
        info.productString = port.config.productString;
        info.usagePage = port.config.usagePage;
        info.usage = port.config.usage;
        info.interfaceNumber = int(i);
        list.push_back(info);
    }
    return list;
}

int SimHidBus::IndexOfPath(const char* path) const
{
    for (size_t i = 0; i < interfaces_.size(); ++i)
        if (path && PathOf(int(i)) == path) return int(i);
    return -1;
}

// Returns null for an unknown path, an unplugged interface or one set to refuse opening. Each call
// makes a handle of its own, so one interface can be open several times.
hid_device* SimHidBus::OpenPath(const char* path)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const int index = IndexOfPath(path);
    if (index < 0 || !interfaces_[size_t(index)].plugged ||
        interfaces_[size_t(index)].config.openFails)
        return nullptr;
    // The handle's address is what the caller gets. Held by its own pointer, it does not move when
    // the list grows, and as it is kept after Close, its address is not given to a later handle.
    handles_.push_back(std::unique_ptr<Handle>(new Handle{index, false}));
    return reinterpret_cast<hid_device*>(handles_.back().get());
}

SimHidBus::Handle* SimHidBus::Find(hid_device* device)
{
    // Compares addresses without reading through `device`, so a foreign pointer simply gives null.
    // The caller must hold the lock.
    for (const auto& h : handles_)
        if (reinterpret_cast<hid_device*>(h.get()) == device) return h.get();
    return nullptr;
}

// Plays one request through to its answer: fault, log, Accept, Respond, then the answer into the
// input queue, where ReadTimeout finds it. -1 means that the write itself failed; a device that
// refuses or stays silent still gives a success.
int SimHidBus::Write(hid_device* device, const unsigned char* data, size_t length)
{
    const double calledMs = CounterMs();
    // The pace is waited out before the lock is taken, so other threads can use the bus meanwhile.
    Wait(reportPaceMs_);
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Handle* handle = Find(device);
    if (!handle || handle->closed || !data || length == 0) return -1;
    Port& port = interfaces_[size_t(handle->index)];
    // As hidapi on Windows: a shorter report is padded to the output report length, a
    // longer one is refused by the HID stack.
    if (!port.plugged || length > size_t(port.config.outputLength)) {
        ++failedWrites_;
        return -1;
    }
    Request request;
    request.interfaceIndex = handle->index;
    request.report.assign(data, data + length);
    request.calledMs = calledMs;
    request.atMs = CounterMs();

    SimDevice* dev = port.config.device;
    int fault = -1;
    if (dev) {
        // Taken before the request is logged: one that fails to be written, or unplugs the device,
        // appears neither in the bus's log nor in the device's.
        fault = dev->TakeFault(request);
        if (fault == int(Fault::FailWrite) || fault == int(Fault::Unplug)) {
            ++failedWrites_;
            if (fault == int(Fault::Unplug)) Unplug(handle->index);
            return -1;
        }
    }
    writes_.push_back(request);
    // Unlike the hook of Enumerate, this one runs under the lock. It may call the bus on this
    // thread, but must not wait for another thread that needs the bus.
    if (writeHook_) writeHook_(request);
    if (!dev) return int(length);

    // The data that fits beside the 8-byte header: an output length of 65 leaves 64 - 8 = 56
    // bytes, one of 33 leaves 32 - 8 = 24.
    const int chunk = port.config.outputLength - 1 < 64 ? 24 : 56;
    Bytes answer;
    if (!dev->Accept(request, chunk)) return int(port.config.outputLength);
    if (!dev->Answering()) return int(port.config.outputLength);
    // Both faults come before Respond, so the device's memory stays unchanged. Refuse still sends
    // a header, with status 0x0F in place of 0x55.
    if (fault == int(Fault::NoAnswer) || fault == int(Fault::Refuse)) {
        if (fault == int(Fault::Refuse)) {
            answer = AckFor(request);
            answer[7] = 0x0F;
            QueueInput(handle->index, answer);
        }
        return int(port.config.outputLength);
    }
    if (!dev->Respond(request, chunk, answer)) return int(port.config.outputLength);
    // From here on the request has been carried out and only its answer is spoiled: a write whose
    // answer shows a wrong echo has changed the memory all the same.
    if (fault == int(Fault::NoStatus)) answer[7] = 0;
    if (fault == int(Fault::WrongEcho)) answer[2] = uint8_t(answer[2] + 1);
    if (fault == int(Fault::WrongOffsetHighEcho)) answer[3] = uint8_t(answer[3] + 1);
    if (fault == int(Fault::WrongCommandEcho)) answer[1] = uint8_t(answer[1] ^ 0x01);
    // Queued ahead of the answer, so the host reads an unrelated report first.
    if (fault == int(Fault::NotifyFirst))
        QueueInput(handle->index, dev->UnaskedNotification(port.config.vendorId));
    QueueInput(handle->index, answer);
    return int(port.config.outputLength);
}

void SimHidBus::Wait(int milliseconds)
{
    if (milliseconds <= 0) return;
    // The simulated time adds up in both modes; the thread really sleeps only in real time. Call
    // this without the lock, or a real sleep would hold up every other user of the bus.
    simulatedMs_ += milliseconds;
    if (realTime_) ::Sleep(DWORD(milliseconds));
}

// Returns the number of bytes copied, 0 when nothing was queued, or -1 for a bad handle or an
// unplugged interface. The queue is looked at once, before the wait: a report arriving during it
// is left for the next read.
int SimHidBus::ReadTimeout(hid_device* device, unsigned char* data, size_t length, int milliseconds)
{
    const double calledMs = CounterMs();
    size_t logged = 0;
    uint64_t generation = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        Handle* handle = Find(device);
        if (!handle || handle->closed || !data) {
            reads_.push_back({-1, milliseconds, -1, calledMs, calledMs});
            return -1;
        }
        const int index = handle->index;
        Port& port = interfaces_[size_t(index)];
        if (!port.plugged) {
            reads_.push_back({index, milliseconds, -1, calledMs, calledMs});
            return -1;
        }
        if (!port.input.empty()) {
            Bytes report = port.input.front();
            port.input.pop_front();
            // One call takes one whole report; what does not fit the caller's buffer is lost.
            const size_t n = std::min(length, report.size());
            std::copy_n(report.begin(), n, data);
            reads_.push_back({index, milliseconds, int(n), calledMs, CounterMs()});
            return int(n);
        }
        reads_.push_back({index, milliseconds, 0, calledMs, calledMs});
        // The position plus one, so that 0 can stand for no record: with 5 records in the log, the
        // one just added is reads_[4].
        logged = reads_.size();
        generation = logGeneration_;
    }
    Wait(milliseconds);
    // The record says when the wait ended, unless the log was taken meanwhile.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (logged && generation == logGeneration_) reads_[logged - 1].returnedMs = CounterMs();
    return 0;
}

void SimHidBus::Close(hid_device* device)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Handle* handle = Find(device);
    // Only the first Close of a handle counts; a repeated one or an unknown handle changes
    // nothing.
    if (handle && !handle->closed) {
        handle->closed = true;
        ++closes_;
    }
}

// Works from the path alone, without an open handle, and also for an unplugged interface. For an
// unknown path both lengths are left untouched.
bool SimHidBus::GetReportLengths(const char* path, int* inputLength, int* outputLength)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const int index = IndexOfPath(path);
    if (index < 0) return false;
    *inputLength = interfaces_[size_t(index)].config.inputLength;
    *outputLength = interfaces_[size_t(index)].config.outputLength;
    return true;
}

void SimHidBus::Sleep(int milliseconds)
{
    {
        // The lock covers only the log entry and is released before the wait.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        sleeps_.push_back(milliseconds);
    }
    Wait(milliseconds);
}

}  // namespace sim
