#pragma once

#include <string_view>

#include "levels/JSLevelFileReader.h"

namespace progress {

struct StaticValue;

// The record of level `numero` of the levels text, or why it cannot be played: the line is missing,
// is not a record, or levels::problemiCostruzione refuses it. A record equal to `giaGiocabile`, one
// found playable a moment ago, is not checked again: the check builds the whole board.
levels::LevelReadResult leggiLivelloGiocabile(std::string_view txtLivelli, int numero,
                                              const levels::JSLevel* giaGiocabile = nullptr);

// Reads level `numero` of the levels text into the shared values for the play scene, as the start
// button does: the record into livelloCaricato and the number into numLVLattuale. When the line is
// missing, is not a record, or cannot be played, nothing changes and the result says why.
levels::LevelReadResult caricaLivello(StaticValue& sv, std::string_view txtLivelli, int numero,
                                      const levels::JSLevel* giaGiocabile = nullptr);

}  // namespace progress
