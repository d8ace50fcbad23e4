#pragma once

// Where the automatic analysis stands; published to the editor as a plain int.
enum ListenState : int
{
    Off = 0,
    Listening = 1,
    Remastered = 2,
};
