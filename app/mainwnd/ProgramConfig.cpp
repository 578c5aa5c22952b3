// ProgramConfig: reading config.xml.
#include "mainwnd/ProgramConfig.h"

#include <cwchar>
#include <cstdlib>

#include "services/AppEnvironment.h"
#include "services/SafePaths.h"
#include "services/TraceLog.h"
#include "services/xml/XmlDocument.h"

namespace {

// Parses base 16 with or without a 0x prefix, so "1A" gives 26; text with no leading hex digits
// gives 0.
int HexOf(const std::wstring& text)
{
    return int(wcstol(text.c_str(), nullptr, 16));
}

}  // namespace

// Walks the file forward once, filling the models and modes first and then the version and links.
// The lists are emptied before the file is opened, so a failed load leaves them empty, while a
// file without a software element returns false with the lists already filled.
bool ProgramConfig::Read()
{
    keyboards.clear();
    deviceModes.clear();
    const std::wstring exe = GetExeFolder();
    // Another file name changes only what is read: the picture paths below still start at the
    // executable's folder.
    const std::wstring path = file.empty() ? exe + L"config.xml" : file;
    XmlDocument doc;
    if (!doc.Load(path.c_str()) || !doc.FindElement(L"config") || !doc.EnterElement()) return false;
    if (doc.FindElement(L"device.info") && doc.EnterElement()) {
        while (doc.FindElement(L"keyboard")) {
            DeviceEntry entry;
            entry.name = doc.GetAttribute(L"name");
            entry.deviceType = _wtoi(doc.GetAttribute(L"device_type").c_str());
            entry.layoutName = doc.GetAttribute(L"device_info");
            entry.imageConnected = exe + L"device\\" + doc.GetAttribute(L"img_connected");
            entry.imageDisconnected = exe + L"device\\" + doc.GetAttribute(L"img_disconnected");
            // The model name names the database file and the LCD folder, the
            // layout name the layout file: a model whose names cannot be
            // plain file names is left out with its modes.
            if (!IsPlainFileName(entry.name) || !IsPlainFileName(entry.layoutName)) {
                TraceLog(1,
                         "config.xml: keyboard \"%ls\" (layout \"%ls\") left out: "
                         "no plain file name",
                         entry.name.c_str(), entry.layoutName.c_str());
                continue;
            }
            // Copied before the modes are read, because the loop below reuses the same entry and
            // overwrites its name with the mode's product name. The model therefore keeps its own
            // name here, and each mode inherits the device type, layout and pictures.
            keyboards.push_back(entry);
            // A model with nothing to enter stays listed without modes, and skips the LeaveElement
            // that pairs with this call.
            if (!doc.EnterElement()) continue;
            while (doc.FindElement(L"mode")) {
                entry.connectionMode = _wtoi(doc.GetAttribute(L"value").c_str());
                entry.description = doc.GetAttribute(L"desc");
                entry.vendorId = HexOf(doc.GetAttribute(L"vid"));
                entry.productId = HexOf(doc.GetAttribute(L"pid"));
                entry.name = doc.GetAttribute(L"product_name");
                entry.hidInterface = doc.GetAttribute(L"hid_interface");
                deviceModes.push_back(entry);
            }
            doc.LeaveElement();
        }
        doc.LeaveElement();
    }
    // Only moves the search forward; the result is not checked.
    doc.FindElement(L"language.info");
    // Every element is looked for after the one before it, in the order the
    // file is written in: the links too, each after the one before.
    if (!doc.FindElement(L"software")) return false;
    softwareVersion = doc.GetAttribute(L"version");
    struct Link
    {
        const wchar_t* element;
        std::wstring* url;
    };
    const Link links[] = {{L"website", &websiteUrl},
                          {L"feedback", &feedbackUrl},
                          {L"faqs", &faqsUrl},
                          {L"store", &storeUrl},
                          {L"upgrade", &upgradeUrl}};
    if (doc.EnterElement()) {
        // A link the file lacks leaves its address as it was.
        for (const Link& link : links)
            if (doc.FindElement(link.element)) *link.url = doc.GetAttribute(L"url");
        doc.LeaveElement();
    }
    return true;
}

// The version, links and feature flags stay. Pointers got from Keyboard are invalid afterwards.
void ProgramConfig::Clear()
{
    deviceModes.clear();
    keyboards.clear();
}

// Points into the list itself, so it holds only until the next Read or Clear.
const DeviceEntry* ProgramConfig::Keyboard(int deviceType) const
{
    const int index = KeyboardIndex(deviceType);
    return index < 0 ? nullptr : &keyboards[static_cast<size_t>(index)];
}

// With two models of one device type, the first in the file wins.
int ProgramConfig::KeyboardIndex(int deviceType) const
{
    for (size_t i = 0; i < keyboards.size(); ++i)
        if (keyboards[i].deviceType == deviceType) return static_cast<int>(i);
    return -1;
}
