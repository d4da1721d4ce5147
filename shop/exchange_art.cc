// The exchange's two pictures. They are drawn in a plain-ASCII shorthand so
// that the source stays readable; ArtLine turns it into code page 437 block
// and line characters, leaving pipe codes alone.
#include "shop/exchange.h"

#include <initializer_list>

namespace {

char ArtChar(char c) {
  switch (c) {
    case '#': return '\xDB';  // full block
    case '%': return '\xB2';  // dark shade
    case '+': return '\xB1';  // medium shade
    case ':': return '\xB0';  // light shade
    case '^': return '\xDF';  // upper half block
    case '_': return '\xDC';  // lower half block
    case '[': return '\xDD';  // left half block
    case ']': return '\xDE';  // right half block
    case '=': return '\xCD';  // double horizontal line
    case '-': return '\xC4';  // horizontal line
    case '~': return '\xF7';  // ripples of slime
    default: return c;
  }
}

std::string ArtLine(std::string_view pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '|' && i + 2 < pattern.size()) {
      out.append(pattern.substr(i, 3));
      i += 2;
    } else {
      out.push_back(ArtChar(pattern[i]));
    }
  }
  return out;
}

std::vector<std::string> ArtLines(std::initializer_list<const char*> patterns) {
  std::vector<std::string> lines;
  for (const char* pattern : patterns) lines.push_back(ArtLine(pattern));
  return lines;
}

}  // namespace

std::vector<std::string> ExchangeScreenLines() {
  // The prompt after the 25th line scrolls a 24-row window by two rows, so
  // the picture starts with a blank row and a rule that may go.
  std::vector<std::string> lines = ArtLines({
      "",
      "|08^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^",
      "|02   _____________________________________________________________________",
      "|02  ]|10%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%|02[",
      "|02  ]|10%%|02   _  _  _  _  _  _  _  _    |10~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~   |10%%|02[",
      "|02  ]|10%%|02  ]#[]#[]#[]#[]#[]#[]#[]#[   |10~ |02o|10 ~ ~ ~ |02O|10 ~ ~ ~ ~ |02o|10 ~ ~ ~ ~ ~ ~   |10%%|02[",
      "|02  ]|10%%|02   ^  ^  ^  ^  ^  ^  ^  ^    |10~ ~ ~ ~ ~ |02o|10 ~ ~ ~ ~ ~ ~ |02O|10 ~ ~ ~ ~   |10%%|02[",
      "|02  ]|10%%|08 ==========================  |02+++++++++++++++++++++++++++++++++++ |10%%|02[",
      "|02  ]|10%%|02   _  _  _  _  _  _  _  _    |02++|10~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~|02++ |10%%|02[",
      "|02  ]|10%%|02  ]#[]#[]#[]#[]#[]#[]#[]#[   |02++|10~|14pods in, pods out, no refunds|10~|02++ |10%%|02[",
      "|02  ]|10%%|02   ^  ^  ^  ^  ^  ^  ^  ^    |02++|10~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~|02++ |10%%|02[",
      "|02  ]|10%%|08 ==========================  |02+++++++++++++++++++++++++++++++++++ |10%%|02[",
      "|02  ]|10%%|02   _  _  _  _  _  _  _  _          |08]#[         ]#[               |10%%|02[",
      "|02  ]|10%%|02  ]#[]#[]#[]#[]#[]#[]#[]#[         |08]#[         ]#[               |10%%|02[",
      "|02  ]|10%%|02   ^  ^  ^  ^  ^  ^  ^  ^       |08__]#[_________]#[__              |10%%|02[",
      "|02  ]|10%%|08 ==========================     |08]%%%%%%%%%%%%%%%%%%%%%[          |10%%|02[",
      "|02  ]|10%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%|02[",
      "|02   ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^",
      "|02      :|10+|02:      :|10+|02:      :|10+|02:      :|10+|02:      :|10+|02:      :|10+|02:      :|10+|02:",
      "|08^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^",
      "|02                        :+%# |15Exchange Protoplasm |02#%+:",
      "|08               ----------------------------------------------------",
  });
  // The price list is text, not art: no shorthand applies to it.
  for (const std::string& row : ExchangePriceList()) lines.push_back(row);
  return lines;
}

std::vector<std::string> HostessPosterLines() {
  return ArtLines({
      "|05              __%%%%%%%%%%__                |15Zelvina!",
      "|05          _%%%%%%%%%%%%%%%%%%%%_",
      "|05        _%%%%%%%^^^^^^^^^^%%%%%%%_",
      "|05        %%%%%%^|06   ______   |05^%%%%%%",
      "|05        %%%%%^|06  _########_  |05^%%%%%",
      "|05       %%%%%|06   ############   |05%%%%%",
      "|05       %%%%|06   ]#|11 _  |06##|11  _ |06#[   |05%%%%",
      "|05      %%%%%|06   ]#|11(|15o|11) |06##|11 (|15o|11)|06#[   |05%%%%%",
      "|05      %%%%%|06   ]##|11^^|06 ## |11^^|06##[   |05%%%%%",
      "|05      %%%%%%|06   ####]##[####   |05%%%%%%",
      "|05     %%%%%%%|06   ###|12_^^^^_|06###   |05%%%%%%%",
      "|05     %%%%%%%%|06   ^########^   |05%%%%%%%%",
      "|05    %%%%%%%%%%|06    ^####^    |05%%%%%%%%%%",
      "|05    %%%%%%%%%%%|06    ####    |05%%%%%%%%%%%",
      "|05    %%%%%%%%%|13__::::|06####|13::::__|05%%%%%%%%%",
      "|05   %%%%%%%|13_+++++++::::::+++++++_|05%%%%%%%",
      "|05   %%%%%|13_++++++%%%%::::%%%%++++++_|05%%%%%",
      "|05    %%%|13+++++++%%%%%%::%%%%%%+++++++|05%%%",
      "|05     %|13[+++++++%%%%%%%%%%%%%%+++++++]|05%",
      "|13      ++++++%%%%%%%%%%%%%%%%%%++++++",
      "|13      ++++++%%%%%%%%%%%%%%%%%%++++++",
      "|02  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
      "|08        yours in slime, Z.",
  });
}
