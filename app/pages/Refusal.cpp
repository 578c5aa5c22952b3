#include "pages/Refusal.h"

#include "mainwnd/PageHost.h"
#include "services/db/DeviceDataDB.h"

namespace pages {

bool Refused(PageHost& host, const std::function<void()>& putBack)
{
    DeviceDataDB& db = host.Database();
    const StoreFailure failure = db.LastFailure();
    // A file let go of while another program held it is taken up by the
    // telling when it is free again (the owner told so, its profiles read
    // again): the page then shows what it holds. Any other refusal is put
    // back first, so that nothing the control drives (a preview, a live
    // effect) runs the refused change while the owner reads why.
    if (failure == StoreFailure::Locked && !db.IsOpened()) {
        host.TellStoreFailure(failure);
        if (putBack) putBack();
        return false;
    }
    if (putBack) putBack();
    host.TellStoreFailure(failure);
    return false;
}

bool Kept(PageHost& host, bool stored, const std::function<void()>& putBack)
{
    return stored || Refused(host, putBack);
}

}  // namespace pages
