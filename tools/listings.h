// Readable listings of the game's player and mail files, for the sysop.
#pragma once

#include <string>
#include <string_view>

// The slots of scores.dat, in use ones only unless all is set. Texts come
// out as UTF-8 with their pipe codes, as stored.
std::string ListScores(std::string_view bytes, bool all);
// The messages of mail.dat, unread ones only unless all is set.
std::string ListMail(std::string_view bytes, bool all);
