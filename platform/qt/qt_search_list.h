// The search-list dialog on Qt: a search field over a table of the rows it
// lists (a model that shows the listed rows alone, so that 11,000 rows
// open and filter at once), with the OK button named by the request and
// Cancel.  Up, Down, Page Up and Page Down in the field move the choice in
// the table; Enter chooses it.
#pragma once

#include <optional>

#include "platform/platform.h"

class QWidget;

namespace orvex::platform::qt {

std::optional<int> RunSearchList(SearchListRequest& request, QWidget* parent);

}  // namespace orvex::platform::qt
