#pragma once
// The one way a page meets a change the profile file refused (another program
// holds it, the store limit refused it for a keyboard no longer picked, the
// disk failed...) or a row it could not read to make a change: the page's
// put-back shows again what the file holds, in the control and in what the
// control drives (the keyboard picture, a preview, a live effect, the page's
// own state), and the owner is told once why, in their language, with the
// cause the refusal had. No page tells a refusal in any other way.
#include <functional>

class PageHost;

namespace pages {

// The refusal the database noted last (its cause taken before `putBack` runs,
// which may read the file again): `putBack` runs and the owner is told; for a
// file let go of while another program held it, the owner is told first (the
// telling takes the file up when it is free again) and the put-back then reads
// what it holds. `putBack` runs once. False, for `return pages::Refused(...)`.
bool Refused(PageHost& host, const std::function<void()>& putBack = {});

// `stored`; when false, the refusal as Refused tells it and puts it back.
bool Kept(PageHost& host, bool stored, const std::function<void()>& putBack = {});

}  // namespace pages
