; Synchronises with the display through the floating bus, as programs do on the ][+, then
; reads the bus again at exact cycle distances and shows what it read on the text screen:
;   "SYNC aa bb cc dd"
; aa: the byte the sync loop stopped on, bb: one frame (17030 cycles) later, cc: one frame and
; 3 cycles after that, dd: one line (65 cycles) after that.
; Hi-res page 1 is all zero but columns 0-15 of line 100 ($3228-$3237), which hold their
; column number + 1 and are fetched nowhere else in the frame.
; The byte at $0300 (1-255) sets a wait before the sync loop, so that runs with different
; values enter the loop at different places of the frame.

        .setcpu "6502"

ptr     = $06                   ; pointer for the fills (2 bytes)
result  = $10                   ; the four bytes read

FRAME   = 17030

.include "beam.inc"

        program_start
        lda #0                  ; hi-res page 1 to zero
        ldy #$20
        ldx #$40
        jsr fill
        mark_line_100
        hires_then_wait

; From one read to the next: the read itself (LDA abs, 4 cycles), what follows it (the branch
; not taken 2, STA zp 3) and the delay.
sync:   lda $C050               ; until the scanner fetches line 100
        beq sync
        sta result
        delay FRAME - 4 - 2 - 3
        lda $C050               ; one frame after the sync read
        sta result+1
        delay FRAME + 3 - 4 - 3
        lda $C050               ; one frame and 3 cycles later
        sta result+2
        delay 65 - 4 - 3
        lda $C050               ; one line later
        sta result+3

        lda $C051               ; text page 1 to spaces, then the line
        lda #$A0
        ldy #$04
        ldx #$08
        jsr fill
        ldx #0
title:  lda text,x
        sta $0400,x
        inx
        cpx #5
        bne title
        ldy #0                  ; the four bytes in hex, a space before each
        ldx #5
show:   lda result,y
        lsr
        lsr
        lsr
        lsr
        jsr hexdigit
        sta $0400,x
        lda result,y
        and #$0F
        jsr hexdigit
        sta $0401,x
        inx
        inx
        inx
        iny
        cpy #4
        bne show
done:   jmp done

        fill_routine

; The screen code of the hex digit in A (0-15).
hexdigit:
        cmp #10
        bcc digit
        adc #$C1 - $B0 - 10 - 1 ; carry is set
digit:  adc #$B0
        rts

text:   .byte $D3, $D9, $CE, $C3, $A0 ; "SYNC "
