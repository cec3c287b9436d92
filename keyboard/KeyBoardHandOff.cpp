/*
 * Passes a request to open the list on to MyMusic's shared instance, if there is one.
 */
#include "keyboard/KeyBoard.h"
#include "keyboard/MyMusic.h"

void KeyBoard::OpenMyMusicList() {
    if (MyMusic::myMusicFile) MyMusic::myMusicFile->OpenMyMusic();
}
