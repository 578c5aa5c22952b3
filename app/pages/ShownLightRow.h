#pragma once
// What the lighting and matrix-screen pages show of a light row, and how they
// change one: while another program holds the profile file (it cannot be
// read), the controls keep showing the row as the page last read it, and a
// change is stored nowhere and sent nowhere.
#include <functional>
#include <mutex>

#include "mainwnd/PageHost.h"
#include "pages/Refusal.h"
#include "services/db/DeviceDataDB.h"

class ShownLightRow
{
public:
    // The row of (profile, type, mode) as stored; while it cannot be read, the
    // row as last read for them. False when there is none.
    bool Read(DeviceDataDB& db, int profile, int type, int mode, LightData& row)
    {
        bool unread = false;
        // The lock is a leaf: the row is read before it is taken.
        const bool read = db.GetLight(profile, type, mode, row, &unread);
        const Key key{profile, type, mode};
        std::lock_guard<std::mutex> hold(m_lock);
        if (read) {
            m_key = key;
            m_row = row;
            return true;
        }
        if (!unread || !(m_key == key)) return false;
        row = m_row;
        return true;
    }

private:
    struct Key
    {
        int profile = -1, type = -1, mode = -1;
        bool operator==(const Key& other) const
        {
            return profile == other.profile && type == other.type && mode == other.mode;
        }
    };
    std::mutex m_lock;
    Key m_key;
    LightData m_row;
};

namespace pages {

// The current profile's row of (type, mode), changed by `change`, stored
// (kept until the keyboard confirms its write). A row that cannot be read or
// a change the file refuses is told, stored nowhere, and `showStored` puts
// the controls back: false, and nothing may be sent.
inline bool ChangeLightRow(PageHost& host, int type, int mode,
                           const std::function<void(LightData&)>& change,
                           const std::function<void()>& showStored)
{
    LightData row;
    bool unread = false;
    if (!host.Database().GetLight(host.CurrentProfile(), type, mode, row, &unread)) {
        if (unread) Refused(host, showStored);
        return false;
    }
    change(row);
    return Kept(host, host.StoreLight(type, mode, row), showStored);
}

}  // namespace pages
