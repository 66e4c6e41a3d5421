// The icons of texts: "BasicData/icon<number>.png", listed by the game's
// "EncodedIconList.xxxxx" when it has one, else found in the folder.
#pragma once

void LoadIconList();
