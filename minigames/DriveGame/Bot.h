#pragma once
// The DriveGame bot: looks at the targets ahead as the player sees them (their screen points,
// taken back to the ground through the camera) and steers by dragging a finger sideways, keeping
// the finger down for the whole song.
namespace DriveGame {

// Registers the bot for "DriveGame.DriveLevel".
void RegisterBot();

}  // namespace DriveGame
