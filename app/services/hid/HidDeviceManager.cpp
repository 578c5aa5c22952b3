// HidDeviceManager: the product table, enumeration of the keyboard and receiver
// interfaces, online state and battery, and the receiver and battery queries.
#include "services/hid/HidDeviceManager.h"

#include <cstring>

#include "services/hid/HidApiPlatform.h"
#include "services/TraceLog.h"

namespace {

const wchar_t* OrEmpty(const wchar_t* text)
{
    // A std::wstring may not be built from or compared with a null pointer, so callers' null
    // strings become empty ones here.
    return text ? text : L"";
}

}  // namespace

namespace {
HidPlatform* g_processPlatform = nullptr;
}  // namespace

void HidDeviceManager::UseProcessPlatform(HidPlatform* platform)
{
    // Instance() reads this pointer once, when it builds the manager; a later call changes nothing
    // for the manager already built. The platform is not owned and has to outlive that manager.
    g_processPlatform = platform;
}

HidDeviceManager& HidDeviceManager::Instance()
{
    static HidDeviceManager manager(g_processPlatform
                                        ? *g_processPlatform
                                        : static_cast<HidPlatform&>(HidApiPlatform::Shared()));
    return manager;
}

HidDeviceManager::HidDeviceManager() : HidDeviceManager(HidApiPlatform::Shared()) {}

HidDeviceManager::HidDeviceManager(HidPlatform& platform) : m_platform(platform)
{
    m_platform.Init();
}

HidDeviceManager::~HidDeviceManager()
{
    // Close whatever is open, also when no rescan has set the opened flag.
    m_opened = 1;
    CloseAll();
    // Exit comes after CloseAll because the handles belong to the library that Exit shuts down.
    m_platform.Exit();
    m_products.clear();
}

// ---- product table ------------------------------------------------------------------

void HidDeviceManager::AddProduct(int vendorId, int productId, const wchar_t* productString,
                                  int deviceType, int connectionMode)
{
    SupportedProduct product;
    product.vendorId = vendorId;
    product.productId = productId;
    product.productString = OrEmpty(productString);
    product.deviceType = deviceType;
    product.connectionMode = connectionMode;
    m_products.push_back(product);
}

// The string test is one-sided: a record without a string accepts any interface with its ids,
// while a record with one rejects an interface whose string is null, empty or differs in case.
bool HidDeviceManager::ProductMatch(const SupportedProduct& p, int vendorId, int productId,
                                    const wchar_t* productString) const
{
    if (p.vendorId != vendorId || p.productId != productId) return false;
    return p.productString.empty() || p.productString == OrEmpty(productString);
}

bool HidDeviceManager::IsProduct(int vendorId, int productId, const wchar_t* productString) const
{
    for (const SupportedProduct& p : m_products)
        if (ProductMatch(p, vendorId, productId, productString)) return true;
    return false;
}

// Table order matters. If a record without a string comes before one with the same ids and a
// string, the first answers for both and the second is never reached.
int HidDeviceManager::GetProductMode(int vendorId, int productId,
                                     const wchar_t* productString) const
{
    for (const SupportedProduct& p : m_products)
        if (ProductMatch(p, vendorId, productId, productString)) return p.connectionMode;
    // 0 is also the direct mode, so this result alone does not tell an unknown product from a
    // directly connected one; IsProduct does.
    return 0;
}

int HidDeviceManager::GetProductType(int vendorId, int productId,
                                     const wchar_t* productString) const
{
    for (const SupportedProduct& p : m_products)
        if (ProductMatch(p, vendorId, productId, productString)) return p.deviceType;
    return 0;
}

// ---- open interfaces ----------------------------------------------------------------

void HidDeviceManager::EnumerateDevice()
{
    TraceLog(2, "EnumerateDevice!");
    // Ids of 0 list every interface on the machine; the product table and the usage pair below
    // pick out the vendor interfaces, since one keyboard can expose several interfaces with the
    // same ids.
    std::vector<HidInterfaceInfo> list = m_platform.Enumerate(0, 0);
    for (const HidInterfaceInfo& info : list) {
        TraceLog(2, "EnumerateDevice: vendor_id: %x - product_id: %x", info.vendorId,
                 info.productId);
        if (!IsProduct(info.vendorId, info.productId, info.productString.c_str()) ||
            info.usagePage != 0xFF60 || info.usage != 0x61)
            continue;
        TraceLog(2, "IsProduct: vendor_id: %x - product_id: %x", info.vendorId, info.productId);

        m_platform.Sleep(200);
        hid_device* handle = m_platform.OpenPath(info.path.c_str());
        if (!handle) continue;
        TraceLog(2, "hid_open_path: vendor_id: %x - product_id: %x", info.vendorId, info.productId);

        ConnectedDevice* entry = new ConnectedDevice;
        entry->vendorId = info.vendorId;
        entry->productId = info.productId;
        entry->productString = info.productString;
        entry->handle = handle;
        entry->deviceType = GetProductType(info.vendorId, info.productId, L"");
        entry->connectionMode = GetProductMode(info.vendorId, info.productId, L"");
        entry->online = 1;
        entry->battery = 100;
        entry->charge = 0;
        int inputLength = 0, outputLength = 0;
        if (m_platform.GetReportLengths(info.path.c_str(), &inputLength, &outputLength)) {
            // A length of 1 would be the report id with no payload, so the default of 65 stays.
            // The upper cap keeps reports within the kMaxReport stack buffers that the exchanges
            // use.
            if (inputLength > 1)
                entry->inputReportLength = inputLength < kMaxReport ? inputLength : kMaxReport;
            if (outputLength > 1)
                entry->outputReportLength = outputLength < kMaxReport ? outputLength : kMaxReport;
        }
        // The entry is not in m_devices yet, but the queries below look up report lengths by
        // handle. Through this pointer ReportLengths finds a 33-byte interface as such; without it
        // they would assume 65 and send the wrong chunk size.
        m_enumerating = entry;
        TraceLog(2, "hid_open_path: vendor_id 222: %x - product_id: %x", info.vendorId,
                 info.productId);

        if (entry->connectionMode != 0) {
            int vendorId = 0, productId = 0;
            // online starts at 1 and QueryReceiver changes it only on an answer. A receiver that
            // stays silent therefore still has product id 0 and online 1, and gets the second,
            // probing query too.
            QueryReceiver(handle, &vendorId, &productId, &entry->online, 0);
            if (productId == 0 && entry->online)
                QueryReceiver(handle, &vendorId, &productId, &entry->online, 1);
            // The type now comes from the keyboard the receiver named, not from the receiver's own
            // ids; it is 0 when no record matches. connectionMode keeps the receiver's value.
            entry->deviceType = GetProductType(vendorId, productId, L"");
            TraceLog(2, "hid_open_path: vendor_id 333: %x - product_id: %x", vendorId, productId);
        }
        // An offline keyboard is not asked, so its entry keeps the initial battery of 100 and
        // charge of 0.
        if (entry->online == 1) QueryBattery(handle, &entry->battery, &entry->charge);

        m_devices.push_back(entry);
        m_enumerating = nullptr;
        TraceLog(2, "hid_open_path: vendor_id 555: %x - product_id: %x", info.vendorId,
                 info.productId);
    }
    TraceLog(2, "hid_free_enumeration!");
}

void HidDeviceManager::CloseAll()
{
    if (m_opened != 1) return;
    m_opened = 0;
    // The cached command handle dies with its entry; never leave it dangling.
    m_currentDevice = nullptr;
    for (ConnectedDevice* entry : m_devices) {
        m_platform.Close(entry->handle);
        delete entry;
    }
    m_devices.clear();
    m_heldNotifications.clear();  // a rescan asks every receiver again
}

bool HidDeviceManager::OfSelectedType(const ConnectedDevice& d) const
{
    // The main window may change the atomic at any moment; one copy makes both comparisons see the
    // same value.
    int selected = m_selectedDeviceType;
    return selected == 0 || d.deviceType == selected;
}

bool HidDeviceManager::GetDevices(std::vector<ConnectedDevice*>& list) const
{
    if (m_devices.empty()) return false;
    if (m_selectedDeviceType == 0) {
        list = m_devices;
    } else {
        for (ConnectedDevice* d : m_devices)
            if (d->deviceType == m_selectedDeviceType) list.push_back(d);
    }
    // True means that something is open, not that the list gained an entry: with type 3 selected
    // and only type 1 open, nothing is appended.
    return true;
}

int HidDeviceManager::GetConnectionMode() const
{
    // Modes form the outer loop so that the lowest mode wins whatever the order of the entries:
    // modes 2, 1, 0 in the list give 0.
    for (int mode = 0; mode <= 2; ++mode)
        for (const ConnectedDevice* d : m_devices)
            if (OfSelectedType(*d) && d->connectionMode == mode) return mode;
    return -1;
}

int HidDeviceManager::GetOnlineState(int deviceType, int connectionMode) const
{
    for (const ConnectedDevice* d : m_devices)
        if (d->deviceType == deviceType && d->connectionMode == connectionMode) return d->online;
    return -1;
}

int HidDeviceManager::GetOnlineStateById(int vendorId, int productId, const wchar_t* productString,
                                         int connectionMode) const
{
    for (const ConnectedDevice* d : m_devices) {
        if (d->vendorId != vendorId || d->productId != productId ||
            d->connectionMode != connectionMode)
            continue;
        const wchar_t* wanted = OrEmpty(productString);
        if (!*wanted || d->productString == wanted) return d->online;
        return -1;
    }
    return -1;
}

// Only direct entries count, so a receiver's battery is not reported here. Either pointer may be
// null, and on false neither value is written.
bool HidDeviceManager::GetBattery(int deviceType, int, int* battery, int* charge) const
{
    for (const ConnectedDevice* d : m_devices) {
        if (d->deviceType == deviceType && d->connectionMode == 0) {
            if (battery) *battery = d->battery;
            if (charge) *charge = d->charge;
            return true;
        }
    }
    return false;
}

hid_device* HidDeviceManager::GetCurrentDevice()
{
    // One copy is tested and returned, because the main window can reset the atomic in between.
    // While it is set, a new selected type has no effect; m_currentDevice must be set to null to
    // choose again.
    hid_device* cached = m_currentDevice;
    if (cached) return cached;
    // Commands prefer the keyboard's own interface, then the third mode, then a
    // receiver whose keyboard is online.
    for (int mode : {0, 2}) {
        for (const ConnectedDevice* d : m_devices) {
            if (OfSelectedType(*d) && d->connectionMode == mode) {
                m_currentDevice = d->handle;
                m_commandDelay = 2;
                return d->handle;
            }
        }
    }
    for (const ConnectedDevice* d : m_devices) {
        if (OfSelectedType(*d) && d->connectionMode == 1 && d->online == 1) {
            m_currentDevice = d->handle;
            m_commandDelay = 6;
            return d->handle;
        }
    }
    // Nothing is cached on failure, so the next call searches again and can find a receiver that
    // has come online since.
    return nullptr;
}

void HidDeviceManager::ReportLengths(hid_device* handle, int* inputLength, int* outputLength) const
{
    *inputLength = 65;
    *outputLength = 65;
    const ConnectedDevice* found = nullptr;
    if (m_enumerating && m_enumerating->handle == handle) found = m_enumerating;
    for (size_t i = 0; !found && i < m_devices.size(); ++i)
        if (m_devices[i]->handle == handle) found = m_devices[i];
    if (found) {
        *inputLength = found->inputReportLength;
        *outputLength = found->outputReportLength;
    }
}

// One write and one read, past HIDReadTimeout, so notifications read here are neither posted nor
// held. A failed write and a failed read both give -1; *written tells them apart. outputLength
// must not exceed kMaxReport, which the cap in EnumerateDevice ensures.
int HidDeviceManager::ExchangeDirect(hid_device* handle, int outputLength,
                                     const unsigned char* payload, int payloadLength,
                                     unsigned char* answer, int answerSize, int timeoutMs,
                                     bool* written)
{
    unsigned char report[kMaxReport] = {};
    // Byte 0 stays the report id 0. A 5-byte request on a 33-byte interface fills bytes 1 to 5,
    // leaves 6 to 32 zero, and all 33 bytes are written.
    int n = payloadLength < outputLength - 1 ? payloadLength : outputLength - 1;
    if (n > 0) memcpy(report + 1, payload, static_cast<size_t>(n));
    *written = m_platform.Write(handle, report, static_cast<size_t>(outputLength)) > 0;
    if (!*written) return -1;
    // Callers look at fixed positions up to byte 13 after checking only that something arrived;
    // zeroing makes the bytes beyond a short answer read as 0.
    memset(answer, 0, static_cast<size_t>(answerSize));
    return m_platform.ReadTimeout(handle, answer, static_cast<size_t>(answerSize), timeoutMs);
}

// The ids are reset to 0 even for a null handle, while *online is left alone until an answer sets
// it. True means only that the status request was written, or that the probe matched; callers test
// the product id to see whether a keyboard was named.
bool HidDeviceManager::QueryReceiver(hid_device* handle, int* vendorId, int* productId, int* online,
                                     int probe)
{
    m_platform.Sleep(10);
    *vendorId = 0;
    *productId = 0;
    if (!handle) return false;
    int inputLength, outputLength;
    ReportLengths(handle, &inputLength, &outputLength);
    const int chunk = ChunkSize(outputLength);
    unsigned char answer[kMaxReport];
    const int answerSize = inputLength > 65 ? inputLength : 65;
    bool written = false;

    if (probe) {
        const unsigned char request[] = {0xAA, 0x10, 0, 0, static_cast<unsigned char>(chunk)};
        int got = ExchangeDirect(handle, outputLength, request, sizeof request, answer, answerSize,
                                 200, &written);
        // The two bytes are the vendor id 0x4D2E, low byte first. With 0x34 and 0x12 after them
        // the product id is 0x1234. Any other answer, or none, falls through to the status
        // request.
        if (got > 0 && answer[9] == 0x2E && answer[10] == 0x4D) {
            *vendorId = 0x4D2E;
            *productId = answer[11] | (answer[12] << 8);
            *online = 1;
            return true;
        }
    }

    // Status request. Reads here go straight to the stack: a notification seen while
    // a receiver is being asked is its answer, not news for the main window.
    memset(answer, 0, sizeof answer);
    // Takes at most one report already queued, such as a late answer to the probe, so that it is
    // not read as the answer to the status request.
    m_platform.ReadTimeout(handle, answer, static_cast<size_t>(inputLength), 1);
    const unsigned char request[] = {0xAA, 0xD0, 0, 0, static_cast<unsigned char>(chunk)};
    int got = ExchangeDirect(handle, outputLength, request, sizeof request, answer, answerSize, 200,
                             &written);
    if (!written) return false;
    if (got > 0 && answer[0] == 0xAA && answer[1] == 0xD0) {
        *vendorId = answer[9] | (answer[10] << 8);
        *productId = answer[11] | (answer[12] << 8);
        *online = answer[13] == 4 ? 1 : 0;
    }
    return true;
}

// Each command waits up to 200 ms, so a silent device can hold the worker for about 600 ms.
// Without a usable answer *battery and *charge keep the caller's values although the result is
// true.
bool HidDeviceManager::QueryBattery(hid_device* handle, int* battery, int* charge)
{
    if (!handle) return false;
    int inputLength, outputLength;
    ReportLengths(handle, &inputLength, &outputLength);
    const unsigned char chunk = static_cast<unsigned char>(ChunkSize(outputLength));
    unsigned char answer[kMaxReport];
    const int answerSize = inputLength > 65 ? inputLength : 65;
    // Only the answer to 0x30 supplies the values. The other two are still read, since an answer
    // left in the queue would be taken for that of the next command.
    for (unsigned char command : {0x10, 0x30, 0x11}) {
        const unsigned char request[] = {0xAA, command, 0, 0, chunk};
        bool written = false;
        int got = ExchangeDirect(handle, outputLength, request, sizeof request, answer, answerSize,
                                 200, &written);
        // A notification that happens to arrive here is not the battery answer.
        if (command == 0x30 && got > 0 && !(answer[0] == 0xAA && answer[1] == 0xD0)) {
            *battery = answer[8];
            *charge = answer[9];
        }
    }
    return true;
}
