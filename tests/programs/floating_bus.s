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

ptr     = $06                   ; pointer for the fills
result  = $10                   ; the four bytes read

FRAME   = 17030

.include "delay.inc"

        .segment "PARAMS"
phase:  .byte 1

        .segment "CODE"
start:  sei
        cld
        ldx #$FF
        txs
        lda #$20                ; hi-res page 1 to zero
        ldx #$40
        jsr fillpages
        ldx #0                  ; line 100, columns 0-15
mark:   txa
        clc
        adc #1
        sta $3228,x
        inx
        cpx #16
        bne mark
        lda $C050               ; graphics, full screen, page 1, hi-res
        lda $C052
        lda $C054
        lda $C057
        ldx phase
wait:   dex
        bne wait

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
        lda #$04
        ldx #$08
        jsr fillpages_a0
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

; Pages A to X-1 set to zero, or (fillpages_a0) to $A0.
fillpages:
        ldy #0
        beq fill
fillpages_a0:
        ldy #$A0
fill:   sta ptr+1
        stx ptr+2
        tya
        ldy #0
        sty ptr
page:   sta (ptr),y
        iny
        bne page
        inc ptr+1
        ldx ptr+1
        cpx ptr+2
        bne page
        rts

; The screen code of the hex digit in A (0-15).
hexdigit:
        cmp #10
        bcc digit
        adc #$C1 - $B0 - 10 - 1 ; carry is set
digit:  adc #$B0
        rts

text:   .byte $D3, $D9, $CE, $C3, $A0 ; "SYNC "
