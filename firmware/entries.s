; $F800-$FFFF: the screen, keyboard and lo-res routines at the addresses Apple ][ programs
; call, the reset and interrupt entries, and the vectors. Each entry point either holds
; its routine or jumps to it; the routines use only this page and the zero page, so they
; keep working when a program copies $F800-$FFFF into the language card.

.include "apple2.inc"

.import ColdStart, MonitorReset, MonitorBell, MonitorPrompt, ShowBreak, Insds2
.export NextA1

; Fills up to a fixed entry point.
.macro at address
    .assert * <= address, error, "entry point overlaps the code before it"
    .res address - *, $00
.endmacro

.segment "ENTRIES"
.org $F800

at $F800
        jmp Plot
at $F80E
        jmp Plot1
at $F819
        jmp Hline
at $F828
        jmp Vline
at $F832
        jmp Clrscr
at $F836
        jmp Clrtop
at $F847
        jmp Gbascalc
at $F85F
        jmp Nxtcol
at $F864
        jmp Setcol
at $F871
        jmp Scrn

; A = lo-res row 0-47, Y = column: the block takes COLOR.
Plot:   lsr a
        php
        jsr Gbascalc
        plp
        lda #$0F
        bcc :+
        lda #$F0
:       sta MASK
Plot1:  lda (GBASL),y
        eor COLOR
        and MASK
        eor (GBASL),y
        sta (GBASL),y
        rts

at $F88E                        ; INSDS2: $2F = bytes of the instruction of opcode A, less one
        jmp Insds2

; Row A from column Y to H2.
Hline:  pha
        jsr Plot
        pla
        cpy H2
        bcs :+
        iny
        bne Hline
:       rts

; Column Y from row A to V2.
Vline:  pha
        jsr Plot
        pla
        cmp V2
        bcs :+
        adc #$01
        bcc Vline
:       rts

Clrscr: ldy #47
        bne ClearRows
Clrtop: ldy #39
ClearRows:
        sty V2
        ldy #$00
        sty COLOR
        ldy #39
:       lda #$00
        jsr Vline
        dey
        bpl :-
        rts

Nxtcol: lda COLOR
        clc
        adc #$03
Setcol: and #$0F
        sta COLOR
        asl a
        asl a
        asl a
        asl a
        ora COLOR
        sta COLOR
        rts

; A = lo-res row, Y = column: A = its colour.
Scrn:   lsr a
        php
        jsr Gbascalc
        lda (GBASL),y
        plp
        bcc :+
        lsr a
        lsr a
        lsr a
        lsr a
:       and #$0F
        rts

; A = text row 0-23: GBASL/GBASH = its address. X and Y are kept.
Gbascalc:
        pha
        txa
        pha
        tsx
        lda $0102,x
        ldx #GBASL
        jsr RowBase
        pla
        tax
        pla
        rts

; A = text row 0-23: BASL/BASH = its address. X and Y are kept.
Bascalc:
        pha
        txa
        pha
        tsx
        lda $0102,x
        ldx #BASL
        jsr RowBase
        pla
        tax
        pla
        rts

; A = row, X = zero-page pointer: the pointer = $0400 + (row & 7) * 128 + (row / 8) * 40.
RowBase:
        pha
        lsr a
        and #$03
        ora #$04
        sta 1,x
        pla
        pha
        and #$18
        sta 0,x
        asl a
        asl a
        adc 0,x
        sta 0,x
        pla
        lsr a
        bcc :+
        lda 0,x
        ora #$80
        sta 0,x
:       rts

at $F940                        ; PRNTYX
        tya
at $F941                        ; PRNTAX: A and X in hex
        jsr PRBYTE
at $F944                        ; PRNTX
        txa
        jmp PRBYTE
at $F948                        ; PRBLNK: three blanks
        ldx #$03
at $F94A                        ; PRBL2: X blanks
:       lda #$A0
        jsr COUT
        dex
        bne :-
        rts

; Print a character, A with bit 7 set: printable ones at the cursor in INVFLG's style;
; return, line feed, backspace and bell act. A, X and Y are kept.
Cout1:  pha
        sty YSAV1
        cmp #$A0
        bcc @control
        and INVFLG
        ldy CH
        sta (BASL),y
        iny
        sty CH
        cpy WNDWDTH
        bcc @done
        jsr Cr
        jmp @done
@control:
        cmp #$8D
        bne :+
        jsr Cr
        jmp @done
:       cmp #$8A
        bne :+
        jsr Lf
        jmp @done
:       cmp #$88
        bne :+
        jsr Bs
        jmp @done
:       cmp #$87
        bne @done
        jsr Bell1
@done:  ldy YSAV1
        pla
        rts

Cr:     lda #$00
        sta CH
Lf:     inc CV
        lda CV
        cmp WNDBTM
        bcc Vtab
        dec CV
        jmp Scroll

Vtab:   lda CV
Vtabz:  jsr Bascalc
        lda BASL
        clc
        adc WNDLFT
        sta BASL
        rts

Bs:     dec CH
        bpl :+
        lda WNDWDTH
        sta CH
        dec CH
        jmp Up
:       rts

Up:     lda WNDTOP
        cmp CV
        bcs :+
        dec CV
        jmp Vtab
:       rts

at $FA40                        ; IRQ and BRK
        sta ACC
        pla
        pha
        asl a
        asl a
        asl a
        bmi :+
        jmp (IRQV)
:       jmp (BRKV)

at $FA59                        ; OLDBRK: the registers, then the monitor
        jmp ShowBreak

at $FA62                        ; RESET
        cld
        jsr SETNORM
        jsr INIT
        jsr SETVID
        jsr SETKBD
        lda SOFTEV + 1
        eor #$A5
        cmp PWREDUP
        bne :+
        jmp (SOFTEV)
:       jmp ColdStart

; Scroll the text window up one line; the bottom line is cleared.
Scroll: lda WNDTOP
        pha
        jsr Vtabz
@next:  lda BASL
        sta BAS2L
        lda BASH
        sta BAS2H
        pla
        clc
        adc #$01
        cmp WNDBTM
        bcs @last
        pha
        jsr Vtabz
        ldy WNDWDTH
        dey
@copy:  lda (BASL),y
        sta (BAS2L),y
        dey
        bpl @copy
        bmi @next
@last:  ldy #$00
        jsr Clreolz
        jmp Vtab

; Clear from column Y to the window's right edge.
Clreolz:
        lda #$A0
:       sta (BASL),y
        iny
        cpy WNDWDTH
        bcc :-
        rts

Home:   lda WNDTOP
        sta CV
        ldy #$00
        sty CH
; Clear from the cursor to the end of the window.
Clreop: ldy CH
        lda CV
@row:   pha
        jsr Vtabz
        jsr Clreolz
        ldy #$00
        pla
        clc
        adc #$01
        cmp WNDBTM
        bcc @row
        jmp Vtab

at $FB1E                        ; PREAD: paddle X -> Y, 0-255
        lda PTRIG
        ldy #$00
        nop
        nop
:       lda PADDL0,x
        bpl :+
        iny
        bne :-
        dey
:       rts

at $FB2F                        ; INIT: text page 1, full window
        jmp Init
at $FB39                        ; SETTXT
        jmp Settxt
at $FB40                        ; SETGR: mixed lo-res, top cleared
        jmp Setgr
at $FB4B                        ; SETWND: window from row A down
        jmp Setwnd
at $FB5B                        ; TABV: cursor to row A
        jmp Tabv

Init:   lda #$00
        sta STATUS
        lda LORES
        lda LOWSCR
Settxt: lda TXTSET
        lda #$00
Setwnd: sta WNDTOP
        lda #$00
        sta WNDLFT
        lda #40
        sta WNDWDTH
        lda #24
        sta WNDBTM
        lda #23
Tabv:   sta CV
        jmp Vtab

Setgr:  lda TXTCLR
        lda MIXSET
        jsr Clrtop
        lda #20
        bne Setwnd

at $FBB3                        ; identifies the machine
        .byte $EA
at $FBBF
        .byte $EA
at $FBC0
        .byte $EA
at $FBC1                        ; BASCALC
        jmp Bascalc

at $FBDD                        ; BELL1: a tenth of a second at about 1 kHz
        jmp Bell1
at $FBE4                        ; BELL2
        jmp Bell1

Bell1:  ldy #$C0
:       lda #$0C
        jsr WAIT
        lda SPKR
        dey
        bne :-
        rts

at $FC10                        ; BS
        jmp Bs
at $FC1A                        ; UP
        jmp Up
at $FC22                        ; VTAB: BASL for row CV
        lda CV
at $FC24                        ; VTABZ: BASL for row A
        jmp Vtabz
at $FC42                        ; CLREOP
        jmp Clreop
at $FC58                        ; HOME
        jmp Home
at $FC62                        ; CR
        jmp Cr
at $FC66                        ; LF
        jmp Lf
at $FC70                        ; SCROLL
        jmp Scroll
at $FC9C                        ; CLREOL
        ldy CH
at $FC9E                        ; CLREOLZ
        jmp Clreolz

at $FCA8                        ; WAIT: about (26 + 27 A + 5 A * A) / 2 microseconds
        pha
:       sec
        sbc #$01
        bne :-
        pla
        sec
        sbc #$01
        bne WAIT
        rts

; Input hooks: slot 0 is the keyboard (output: the screen), slot n the card's $Cn00.
.macro port hook, builtin
        and #$0F
        beq :+
        ora #$C0
        ldy #$00
        sty hook
        sta hook + 1
        rts
:       lda #<builtin
        sta hook
        lda #>builtin
        sta hook + 1
        rts
.endmacro

Inport: port KSWL, KEYIN
Outport:
        port CSWL, COUT1

at $FD0C                        ; RDKEY: flashing cursor, then the input hook
        ldy CH
        lda (BASL),y
        pha
        and #$3F
        ora #$40
        sta (BASL),y
        pla
        jmp (KSWL)
at $FD1B                        ; KEYIN: A = the byte under the cursor, Y = CH
:       inc RNDL
        bne :+
        inc RNDH
:       bit KBD
        bpl :--
        sta (BASL),y
        lda KBD
        bit KBDSTRB
        rts

at $FD35                        ; RDCHAR
        jmp RDKEY

; A key typed at GETLN: right arrow takes the character under the cursor.
GetKey: jsr RDKEY
        cmp #$95
        bne :+
        ldy CH
        lda (BASL),y
        and #$3F
        cmp #$20
        bcs *+4
        ora #$40
        ora #$80
:       rts

at $FD67                        ; GETLNZ
        jsr CROUT
at $FD6A                        ; GETLN: prompt, then a line into IN; X = its length
        lda PROMPT
        jsr COUT
at $FD6F                        ; GETLN1
        jmp Getln1

at $FD8B                        ; CROUT1: clear to the end of the line, then return
CROUT1: jsr $FC9C
at $FD8E                        ; CROUT
        lda #$8D
        jmp COUT

Getln1: ldx #$00
@key:   jsr GetKey
        cmp #$88
        beq @back
        cmp #$98
        beq @cancel
        sta IN,x
        cmp #$8D
        beq @end
        jsr COUT
        inx
        bne @key
@cancel:
        lda #$DC
        jsr COUT
@again: jsr CROUT
        jmp GETLN
@back:  txa
        beq @again
        dex
        lda #$88
        jsr COUT
        jmp @key
@end:   jmp CROUT1

at $FDDA                        ; PRBYTE
        pha
        lsr a
        lsr a
        lsr a
        lsr a
        jsr $FDE5
        pla
at $FDE3                        ; PRHEX: low nibble of A
        and #$0F
at $FDE5
        ora #$B0
        cmp #$BA
        bcc COUT
        adc #$06
at $FDED                        ; COUT: through the output hook
        jmp (CSWL)
at $FDF0                        ; COUT1: the screen
        jmp Cout1

; Copy A1..A2 to A4 (Y = 0).
Move:   lda (A1L),y
        sta (A4L),y
        inc A4L
        bne :+
        inc A4H
:       jsr NextA1
        bcc Move
        rts

; A1 steps on; C clear when it was below A2.
NextA1: lda A1L
        cmp A2L
        lda A1H
        sbc A2H
        inc A1L
        bne :+
        inc A1H
:       rts

at $FE1F                        ; an RTS system software probes
        rts

at $FE2C                        ; MOVE
        jmp Move

at $FE80                        ; SETINV
        ldy #$3F
        bne :+
at $FE84                        ; SETNORM
        ldy #$FF
:       sty INVFLG
        rts
at $FE89                        ; SETKBD
        lda #$00
at $FE8B                        ; INPORT: input from slot A
        jmp Inport
at $FE93                        ; SETVID
        lda #$00
at $FE95                        ; OUTPORT: output to slot A
        jmp Outport

at $FF2D                        ; PRERR
        lda #$C5
        jsr COUT
        lda #$D2
        jsr COUT
        jsr COUT
at $FF3A                        ; BELL
        lda #$87
        jmp COUT
at $FF3F                        ; IOREST
        lda STATUS
        pha
        lda ACC
        ldx XREG
        ldy YREG
        plp
        rts
at $FF4A                        ; IOSAVE
        jmp Save
at $FF58                        ; IORTS: cards find their slot from the return address
        rts
at $FF59                        ; OLDRST: the monitor after a reset
        jmp MonitorReset
at $FF65                        ; MON
        jmp MonitorBell
at $FF69                        ; MONZ
        jmp MonitorPrompt

Save:   sta ACC
        stx XREG
        sty YREG
        php
        pla
        sta STATUS
        tsx
        stx SPNT
        cld
        rts

at $FFFA
        .word NMIV
        .word $FA62
        .word $FA40
