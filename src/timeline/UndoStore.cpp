/*
 * Pairs the action codes so that mapping twice gives back the first code: add becomes delete and
 * delete becomes add. Codes without a partner, unknown ones included, come back unchanged.
 */
#include "timeline/UndoStore.h"

int32_t InverseActionCode(int32_t nAction) {
    switch (nAction) {
    case ACTION_TYPE_ADD:
        return ACTION_TYPE_DELETE;
    case ACTION_TYPE_DELETE:
        return ACTION_TYPE_ADD;
    case ACTION_TYPE_SPLIT:
        return ACTION_TYPE_RESPLIT;
    case ACTION_TYPE_RESPLIT:
        return ACTION_TYPE_SPLIT;
    case ACTION_TYPE_FREEZE:
        return ACTION_TYPE_REFREEZE;
    case ACTION_TYPE_REFREEZE:
        return ACTION_TYPE_FREEZE;
    case ACTION_TYPE_SPLITAUDIO:
        return ACTION_TYPE_RESPLITAUDIO;
    case ACTION_TYPE_RESPLITAUDIO:
        return ACTION_TYPE_SPLITAUDIO;
    default: // edit and move are their own inverses
        return nAction;
    }
}
