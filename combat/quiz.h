/*
 * Declares the two-question quiz, which changes the global player.
 */
#pragma once

void HiddenQuiz();
