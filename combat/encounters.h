/*
 * Chance meetings that can change the player's pods, charm, mutation or children.
 */
#pragma once

void FindProtoPod();
void FindMirabeth();
void MeetVestor();
