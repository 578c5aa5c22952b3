#pragma once
// What the window and its worker know of the keyboard in hand: the device
// state (its tables and maps, read and replaced under one lock) and the
// connection (single values, each an atomic).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CLock.h"
#include "device/DeviceInfo.h"
#include "device/KeyFuncCatalogue.h"
#include "device/KeyTables.h"

// The device state, under `lock`. The worker holds the lock for each task and
// each idle step; the window's thread only while the pages are built and once
// the worker has stopped (lock order: top of KeyboardDlg.h).
struct BoardState
{
    CCriticalLock lock;
    // The keyboard's default tables and the key-code / key-index / LED maps.
    KeyMaps keyMaps;
    DeviceInfo deviceInfo;
    std::vector<KeyFunctionItem> keyFunctions;
    std::wstring modelName;
    // What is held of a keyboard is asked through the load it was taken in
    // (KeyboardScope::SameKeyboardSince), never by a remembered model; each
    // is written by SelectDevice (0: none yet).
    // The load whose keyboard's battery the badge may show.
    unsigned batteryLoad = 0;
    // The load whose keyboard's layout the keyboard picture, the effect
    // preview and the key maps hold.
    unsigned layoutLoad = 0;
    // The load whose keyboard `deviceInfo` is of: another keyboard's
    // capabilities (a matrix screen, its limits) are never taken for this
    // one's when its own read fails.
    unsigned infoLoad = 0;
    // The key grid of the model's layout (rows and columns of the effect preview).
    int keyGridRows = 0;
    int keyGridColumns = 0;
    // The database file the owner was last told cannot be read.
    std::wstring unreadableDatabase;

    // A copy of the key maps as the worker last read them or a layout set
    // them, for the window's thread, which restores default keys from it
    // without waiting for a task. Published with `lock` held; never null
    // (empty maps before the first).
    void PublishKeyDefaults();
    std::shared_ptr<const KeyMaps> KeyDefaults() const;

private:
    std::shared_ptr<const KeyMaps> m_keyDefaults;
    // A leaf: guards the pointer alone.
    mutable std::mutex m_keyDefaultsLock;
};

// The keyboard's connection: present, connected, its type and connection
// mode. Written by the worker's scan and connect steps and the device list,
// read by both threads.
struct Connection
{
    std::atomic<bool> present{false};
    std::atomic<bool> connected{false};
    std::atomic<int> changedType{0};
    std::atomic<bool> connecting{false};
    std::atomic<int> type{0};
    std::atomic<int> mode{0};
    // The device type the device list has selected.
    std::atomic<int> listSelectedType{0};
    // Counts the layouts applied: an effect frame computed without the
    // device-state lock is dropped when the keys changed meanwhile.
    std::atomic<unsigned> layoutSerial{0};
    // The next colour transfer opens the keyboard's session again (AA 10).
    std::atomic<int> reopenSession{0};
    // The keyboard was told that the effect stream starts (task 22) in this
    // session; cleared when a keyboard comes or goes. The keyboard's state,
    // which the colour transfers read, not the effect page's.
    std::atomic<bool> effectStreamStarted{false};
};
