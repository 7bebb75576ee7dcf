#pragma once
// Every component type of the game, registered by name so content files can name them.
namespace App {
void RegisterAllComponents();
}
