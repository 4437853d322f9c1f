; Hi-res on the top half of the screen and lo-res on the bottom half, as demos of the ][+ mix
; display modes: the program finds the beam through the floating bus, then switches the mode at
; counted cycles, a frame (17030 cycles) at a time, forever.
; Hi-res page 1 is all $7F (white) but columns 0-15 of line 100 ($3228-$3237), which hold their
; column number + 1 and are fetched nowhere else in the frame; the lo-res page is all colour 1.
; The sync loop takes 9 cycles a turn, so it stops on one of the first 9 of those columns; each
; switch then falls in horizontal blanking (cycle 12 to 20 of a line), where it changes the
; whole of the next line. The byte at $0300 (1-255) sets a wait before the sync loop, so that
; runs with different values catch different columns.

        .setcpu "6502"

ptr     = $06                   ; pointer for the fills

FRAME   = 17030
LINE    = 65

.include "beam.inc"

        program_start
        lda #$7F                ; hi-res page 1 white
        ldy #$20
        ldx #$40
        jsr fill
        lda #$11                ; lo-res page 1 colour 1
        ldy #$04
        ldx #$08
        jsr fill
        mark_line_100
        hires_then_wait

; The read of column c (0-8) of line 100, on cycle 25 + c of the line. From it to the first
; switch: the branch not taken (2), the delay and the switch's own LDA (4), to cycle 12 + c of
; line 0 of the next frame.
sync:   lda $C050
        cmp #17
        bcs sync
        delay (262 - 100) * LINE + 12 - 25 - 2 - 4
frame:  lda $C057               ; hi-res from line 0
        delay 96 * LINE - 4
        lda $C056               ; lo-res from line 96
        delay FRAME - 96 * LINE - 3 - 4
        jmp frame

        fill_routine
